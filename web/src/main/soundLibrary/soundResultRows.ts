// The rows the result table shows: the records of the loaded pages, or the tab's frozen rows, less
// the rows of databases taken by an import, sorted in the page in smart ranking mode; held back
// while a smart search runs or a switched-to tab still waits for its first rows.
import { sortSoundRows } from './soundCellContent';
import type { ImageGroupPage, SoundSearchPage } from './soundLibraryTypes';
import { toSoundRow, type SoundRow } from './soundRow';
import { smartSearchHidesRows, type SmartSearchState } from './smartSearchState';
import type { SoundTab } from './soundTabs';

/** One row per id, at the place of its first occurrence and with the data of its last. */
export function rowsOfPages(pages: ReadonlyArray<SoundSearchPage | ImageGroupPage>): SoundRow[] {
  const order: string[] = [];
  const byId = new Map<string, SoundRow>();
  for (const page of pages) {
    for (const record of page.records) {
      const row = toSoundRow(record);
      if (!byId.has(row.id)) order.push(row.id);
      byId.set(row.id, row);
    }
  }
  return order.map((id) => byId.get(id) as SoundRow);
}

export interface TabRowsInput {
  tab: Pick<SoundTab, 'resultRows' | 'sortBy' | 'sortDir'>;
  /** The rows of the tab's query: empty while it has no answer, also after a failure. */
  queryRows: readonly SoundRow[];
  unusableDatabaseIds: ReadonlySet<number>;
  smartRanking: boolean;
}

export function tabResultRows({ tab, queryRows, unusableDatabaseIds, smartRanking }: TabRowsInput): readonly SoundRow[] {
  let list = tab.resultRows ?? queryRows;
  if (unusableDatabaseIds.size > 0) list = list.filter((row) => row.databaseId !== null && !unusableDatabaseIds.has(row.databaseId));
  if (smartRanking && tab.sortBy) list = sortSoundRows(list, tab.sortBy, tab.sortDir);
  return list;
}

export interface HeldBackInput {
  state: SmartSearchState;
  /** A tab was switched to and has not yet shown what it holds. */
  tabSwitching: boolean;
  /** The tab's query has neither an answer nor an error yet. */
  waitingForData: boolean;
  rowCount: number;
}

/** The tab-switch loading state: nothing to show yet, and something is on its way. */
export const tabSwitchLoading = ({ state, tabSwitching, waitingForData, rowCount }: HeldBackInput): boolean =>
  tabSwitching && rowCount === 0 && (waitingForData || state === 'searching');

/** True when the table shows no result rows: a smart search holds them back, or the tab is loading. */
export const resultRowsHeldBack = (input: HeldBackInput): boolean => smartSearchHidesRows(input.state) || tabSwitchLoading(input);
