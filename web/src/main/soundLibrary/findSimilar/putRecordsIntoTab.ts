// Puts the records of a find-similar search into the tab that started it: its rows, name and
// find-similar flag (no history entry), its smart-search flight dropped, and, when it is the tab
// in view, its first row selected.
import type { SoundTab } from '../soundTabs';
import { toSoundRow, type SoundRow, type SoundRowSource } from '../soundRow';

export interface PutRecordsDeps {
  sourceTabsRef: { current: SoundTab[] };
  activeTabRef: { current: number };
  setSourceTabs: (tabs: SoundTab[]) => void;
  dropFlight: (tabId: number) => void;
  /** Selects the first row of the tab in view, or clears the selection when it has none. */
  selectFirst: (row: SoundRow | null) => void;
}

export function putRecordsIntoTab(deps: PutRecordsDeps, tabId: number, records: readonly SoundRowSource[], name: string, findSimilarActive = false): void {
  const rows = records.map(toSoundRow);
  const tabs = deps.sourceTabsRef.current;
  const index = tabs.findIndex((tab) => tab.id === tabId);
  if (index < 0) return;
  deps.setSourceTabs(tabs.map((tab) => (tab.id === tabId ? { ...tab, findSimilarActive, name, resultRows: rows, shuffleSeed: null } : tab)));
  deps.dropFlight(tabId);
  if (deps.activeTabRef.current === index) deps.selectFirst(rows[0] ?? null);
}
