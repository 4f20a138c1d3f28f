// The count right of the breadcrumbs.
import { formatCompactCount } from '../../design-shell/formatCompactCount';
import type { SoundDatabase } from './soundLibraryTypes';
import type { SmartSearchState } from './smartSearchState';
import type { SoundTab } from './soundTabs';

export interface ScopeCountInput {
  lang: string;
  loading: boolean;
  state: SmartSearchState;
  tab: Pick<SoundTab, 'resultRows' | 'folderPrefix' | 'playlistId' | 'filters'>;
  imageGroup: boolean;
  /** The first page's `total` of the shown query. */
  firstTotal: number | undefined;
  rowCount: number;
  settledQuery: string;
  /** The database list once loaded, else null. */
  databases: readonly SoundDatabase[] | null;
  scopedIds: readonly number[] | null;
}

export function soundScopeCountText(input: ScopeCountInput): string {
  const { lang, state, tab } = input;
  if (input.loading) return lang === 'zh' ? '加载中' : 'Loading';
  if (state === 'searching') return lang === 'zh' ? '搜索中' : 'Searching';
  if (state === 'unavailable' || state === 'cancelled') return '0 results';
  let n = tab.resultRows ? tab.resultRows.length : (input.firstTotal ?? input.rowCount);
  // A tab with filters (a UCS category tab, say) lists fewer sounds than its databases hold, so the
  // databases' sum stands only for an unfiltered tab.
  if (!tab.resultRows && !input.imageGroup && tab.folderPrefix === null && tab.playlistId === null && Object.keys(tab.filters).length === 0 && input.settledQuery === '' && input.databases) {
    const { scopedIds } = input;
    const sum = input.databases
      .filter((database) => scopedIds === null || scopedIds.includes(database.id))
      .reduce((total, database) => total + Math.max(0, database.asset_count || 0), 0);
    if (sum > 0) n = sum;
  }
  return `${formatCompactCount(n)} results`;
}
