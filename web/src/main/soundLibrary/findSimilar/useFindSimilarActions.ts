// The module's find-similar actions: to the selected sound, or to the item selected in the DAW,
// one run per result tab; the answer goes into the tab that started it, through the delivery the
// tab gave out when the run started (which refuses it once that tab has moved on).
import { useCallback } from 'react';
import { recordPreferenceEvent } from '../../../design-shell/transfer';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import type { FindSimilarSeam } from '../actions/soundTransportSeam';
import { findSimilarSounds, findSimilarToDawSelection } from '../soundLibraryApi';
import type { SoundRow, SoundRowSource } from '../soundRow';
import { formatTabName } from '../soundTabs';
import { findSimilarErrorMessage } from './findSimilarErrorMessage';
import { useFindSimilarRunner } from './useFindSimilarRunner';

const similarTop = 200;

export interface FindSimilarActionsInput {
  tabId: number;
  scopeKey: string;
  /** Null: every database; an empty list: none usable. */
  scopedIds: number[] | null;
  selectedSound: SoundRow | null;
  lang: string;
  /** The tab name when the answer names no sound (the dictionary's "find similar"). */
  fallbackName: string;
  learningQuery: () => string;
  /** Called when a run starts: where its answer goes. */
  openDelivery: (tabId: number) => SimilarDelivery;
}

export type SimilarDelivery = (records: readonly SoundRowSource[], name: string) => void;

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

const newRequestId = (): string =>
  typeof globalThis.crypto?.randomUUID === 'function' ? globalThis.crypto.randomUUID() : `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

export interface FindSimilarActions extends FindSimilarSeam {
  setSource: (source: 'app' | 'daw') => void;
  /** Ends the tab's running search; its answer is dropped. */
  cancel: (tabId: number) => void;
}

export function useFindSimilarActions(input: FindSimilarActionsInput): FindSimilarActions {
  const { tabId, scopeKey, scopedIds, selectedSound, lang, fallbackName, learningQuery, openDelivery } = input;
  const runner = useFindSimilarRunner(tabId, scopeKey);
  const emptyScope = scopedIds !== null && scopedIds.length === 0;

  const findSelected = useCallback(
    (row: SoundRow) => {
      const assetId = Number(row.id);
      if (emptyScope) {
        toast('Select at least one database.');
        return;
      }
      if (!Number.isInteger(assetId) || assetId <= 0) return;
      const deliver = openDelivery(tabId);
      const query = learningQuery();
      runner.run(
        (signal) => findSimilarSounds(assetId, { top: similarTop, databaseIds: scopedIds }, signal),
        (answer) => {
          recordPreferenceEvent({ action: 'similar_seed', assetIds: [assetId], query });
          deliver(answer.records, formatTabName('Similar', answer.asset?.name || row.name, fallbackName));
        },
        (error) => toast(findSimilarErrorMessage(error, lang)),
      );
    },
    [emptyScope, tabId, learningQuery, runner, scopedIds, openDelivery, fallbackName, lang],
  );

  const searchDawSelection = useCallback(() => {
    if (emptyScope) {
      toast(lang === 'zh' ? '请至少选择一个数据库。' : 'Select at least one database.');
      return;
    }
    const deliver = openDelivery(tabId);
    const requestId = newRequestId();
    runner.run(
      (signal) => findSimilarToDawSelection({ requestId, databaseIds: scopedIds, top: similarTop }, signal),
      (answer) => {
        if (answer.requestId !== requestId) return;
        deliver(answer.records, formatTabName('Similar', answer.query.name, fallbackName));
      },
      (error) => toast(findSimilarErrorMessage(error, lang)),
    );
  }, [emptyScope, lang, tabId, runner, scopedIds, openDelivery, fallbackName]);

  const searchCurrentSource = useCallback(() => {
    if (runner.source === 'daw') searchDawSelection();
    else if (selectedSound) findSelected(selectedSound);
    else toast('Select a sound first.');
  }, [runner.source, searchDawSelection, selectedSound, findSelected]);

  return {
    source: runner.source,
    running: runner.busy,
    findSelected,
    searchCurrentSource,
    toggleSource: () => runner.setSource(runner.source === 'app' ? 'daw' : 'app'),
    setSource: runner.setSource,
    cancel: runner.cancel,
  };
}
