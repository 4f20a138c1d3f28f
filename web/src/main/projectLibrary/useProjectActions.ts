// What the project library does with a project: open it in REAPER, export its preview (polling
// its detail until the preview shows), load a preview selection into a new REAPER tab, and drag or
// spot the selection through the DAW transfer.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useRef, type MutableRefObject } from 'react';
import { bridgeErrorMessage, suspendAudioPreview } from '../../design-shell/sound';
import type { DawTransfer, SelectionTransferRequest } from '../../design-shell/transfer';
import { fetchProjectDetail } from './projectLibraryApi';
import { hasProjectPreview, toProjectEntry } from './projectEntry';
import { projectLibraryKeys, useExportProjectPreview, useLoadSelectionToTab, useOpenProject } from './projectLibraryQueries';
import type { ProjectEntry } from './projectLibraryTypes';
import { errorText, projectText } from './projectTexts';

export const exportPollTries = 20;
export const exportFirstPollMs = 400;
export const exportNextPollMs = 500;

export interface ProjectActionDeps {
  lang: string;
  toast: (message: string) => void;
  selectedRef: MutableRefObject<ProjectEntry | null>;
  replaceSelected: (entry: ProjectEntry) => void;
  transfer: DawTransfer;
  wait?: (ms: number) => Promise<void>;
}

const realWait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function useProjectActions({ lang, toast, selectedRef, replaceSelected, transfer, wait = realWait }: ProjectActionDeps) {
  const client = useQueryClient();
  const openMutation = useOpenProject();
  const exportMutation = useExportProjectPreview();
  const loadMutation = useLoadSelectionToTab();
  const text = (key: Parameters<typeof projectText>[1], values?: Record<string, string>) => projectText(lang, key, values);
  const reloadList = useCallback(() => client.invalidateQueries({ queryKey: projectLibraryKeys.projectsAll }), [client]);
  const exportRun = useRef(0);

  const open = async (entry: ProjectEntry) => {
    try {
      const answer = await openMutation.mutateAsync(entry.id);
      if (answer?.project && selectedRef.current?.id === entry.id) replaceSelected(toProjectEntry(answer.project));
      toast(text('projectOpened'));
    } catch (error) {
      toast(bridgeErrorMessage(error, lang, text('openFailed')));
    }
  };

  const exportPreview = async (entry: ProjectEntry) => {
    const run = ++exportRun.current;
    const before = { path: entry.previewAudioPath, exportedAt: entry.previewExportedAt };
    try {
      const answer = await exportMutation.mutateAsync(entry.id);
      if (answer?.project) {
        const updated = toProjectEntry(answer.project);
        if (selectedRef.current?.id === entry.id) replaceSelected(updated);
        if (hasProjectPreview(updated) && updated.previewAudioPath) {
          void reloadList();
          toast(text('previewExported'));
          return;
        }
      }
    } catch (error) {
      toast(bridgeErrorMessage(error, lang, text('exportFailed')));
      return;
    }
    toast(text('previewExportedLoading'));
    for (let attempt = 0; attempt < exportPollTries; attempt += 1) {
      await wait(attempt === 0 ? exportFirstPollMs : exportNextPollMs);
      if (exportRun.current !== run) return;
      try {
        const answer = await fetchProjectDetail(entry.id, entry.root);
        if (!answer.project) continue;
        const updated = toProjectEntry(answer.project);
        if (selectedRef.current?.id === entry.id) replaceSelected(updated);
        if (updated.previewAudioPath && hasProjectPreview(updated) && (updated.previewAudioPath !== before.path || updated.previewExportedAt !== before.exportedAt)) {
          void reloadList();
          toast(text('previewLoaded'));
          return;
        }
      } catch {
        // A failed try is ignored; the next one asks again.
      }
    }
    void reloadList();
    toast(text('previewNotVisible'));
  };

  const loadToTab = async (entry: ProjectEntry, times: { audioStart: number; audioEnd: number } | null) => {
    if (!times) {
      toast(text('selectRangeFirst'));
      return;
    }
    try {
      await loadMutation.mutateAsync({ path: entry.id, audioStart: times.audioStart, audioEnd: times.audioEnd, preRoll: 0 });
      suspendAudioPreview();
      toast(text('loadedToTab'));
    } catch (error) {
      toast(bridgeErrorMessage(error, lang, text('loadToTabFailed')));
    }
  };

  const transferSelection = async (kind: 'drag' | 'spot', request: SelectionTransferRequest | null, hasSelection: boolean) => {
    if (!request || transfer.phase !== 'idle') return;
    if (kind === 'drag') {
      try {
        await transfer.dragToExternalApp(request);
      } catch (error) {
        toast(errorText(error, text('dragFailed')));
      }
      return;
    }
    try {
      const answer = await transfer.spotToReaper(request);
      const duration = Number(answer.clip?.duration ?? request.endSeconds - request.startSeconds);
      toast(hasSelection ? text('spottedSelection', { d: duration.toFixed(2) }) : text('spottedFull'));
    } catch (error) {
      toast(bridgeErrorMessage(error, lang, text('spotFailed')));
    }
  };

  return {
    open,
    exportPreview,
    loadToTab,
    transferSelection,
    opening: openMutation.isPending,
    exporting: exportMutation.isPending,
    loading: loadMutation.isPending,
  };
}
