// The composition actions the timeline editor calls: edits, timing, undo and redo, sending to
// REAPER, previews, refinement and candidate events. Each acts on a composition of the panel's list.
import { useMemo } from 'react';
import { ApiError } from '../../desktopShell/sidecarErrors';
import type { ChatComposition, ClipTiming, CompositionClip, CompositionOperation, CompositionPreviewMix } from './chatTypes';
import { upsertComposition } from './compositionModel';
import {
  fetchCompositionPreviewMix,
  patchClipTiming,
  putComposition,
  recordCandidateExposure,
  recordCandidatePreview,
  refineCompositionClip,
  sendCompositionToReaper,
  stepCompositionRevision,
} from './compositionsApi';
import { fetchSessionCompositions } from './chatSessionsApi';
import type { TurnController } from './turnController';

export const noCompositionMessage = 'No audio composition is available.';

export function sentToReaperMessage(language: 'en' | 'zh', safetyReductionDb: number): string {
  if (language === 'zh') return safetyReductionDb > 0 ? `已发送到 REAPER；为防止爆音，整体降低 ${safetyReductionDb} dB。` : '已发送到 REAPER。';
  return safetyReductionDb > 0 ? `Sent to REAPER; reduced ${safetyReductionDb} dB for peak safety.` : 'Sent to REAPER.';
}

export interface CompositionActions {
  editComposition(id: string, clips: CompositionClip[], operation: CompositionOperation): Promise<void>;
  editCompositionClipTiming(id: string, clipId: string, timing: ClipTiming): Promise<void>;
  changeCompositionRevision(id: string, direction: 'undo' | 'redo'): Promise<void>;
  sendComposition(id: string): Promise<void>;
  previewCompositionMix(id: string, mutedClipIds: string[]): Promise<CompositionPreviewMix>;
  refineComposition(id: string, clipId: string, prompt: string): Promise<void>;
  exposeCompositionCandidates(id: string, clipId: string, assetId: number): Promise<void>;
  previewCompositionCandidate(id: string, clipId: string, assetId: number): Promise<void>;
}

export function compositionActions(ctl: TurnController): CompositionActions {
  const find = (id: string): ChatComposition | undefined => ctl.state.compositions.find((composition) => composition.id === id);
  const upsert = (composition: ChatComposition) => ctl.update((state) => ({ compositions: upsertComposition(state.compositions, composition) }));
  const busy = (compositionBusy: boolean) => ctl.update({ compositionBusy });
  const head = (composition: ChatComposition) => composition.headRevisionId ?? '';

  return {
    async editComposition(id, clips, operation) {
      const composition = find(id);
      if (!composition) return;
      busy(true);
      try {
        upsert(await putComposition(id, clips, operation, head(composition)));
      } finally {
        busy(false);
      }
    },
    async editCompositionClipTiming(id, clipId, timing) {
      const composition = find(id);
      if (!composition) return;
      const version = ctl.book.compositionLoadVersion;
      const chatId = ctl.state.activeChatId;
      const current = () => ctl.book.compositionLoadVersion === version && ctl.state.activeChatId === chatId;
      busy(true);
      try {
        const answer = await patchClipTiming(id, clipId, timing, head(composition));
        if (current()) upsert(answer);
      } catch (failure) {
        if (failure instanceof ApiError && failure.status === 409 && chatId !== null) {
          try {
            const reloaded = (await fetchSessionCompositions(chatId)).find((entry) => entry.id === id);
            if (reloaded && current()) upsert(reloaded);
          } catch {
            // The editor shows the conflict; a failed reload changes nothing more.
          }
        }
        throw failure;
      } finally {
        if (current()) busy(false);
      }
    },
    async changeCompositionRevision(id, direction) {
      if (!find(id)) return;
      upsert(await stepCompositionRevision(id, direction));
    },
    async sendComposition(id) {
      const composition = find(id);
      if (!composition) return;
      busy(true);
      try {
        const answer = await sendCompositionToReaper(id, head(composition));
        upsert(answer.composition);
        ctl.toast(sentToReaperMessage(ctl.deps.language(), answer.safetyReductionDb));
      } finally {
        busy(false);
      }
    },
    async previewCompositionMix(id, mutedClipIds) {
      const composition = find(id);
      const chatId = ctl.state.activeChatId;
      if (!composition || (composition.chatId !== undefined && composition.chatId !== chatId)) throw new Error(noCompositionMessage);
      return fetchCompositionPreviewMix(id, { expectedHeadRevisionId: head(composition), mutedClipIds });
    },
    async refineComposition(id, clipId, prompt) {
      const composition = find(id);
      if (!composition || prompt.trim() === '') return;
      busy(true);
      try {
        upsert(await refineCompositionClip(id, clipId, prompt.trim(), head(composition)));
      } finally {
        busy(false);
      }
    },
    async exposeCompositionCandidates(id, clipId, assetId) {
      if (find(id)) await recordCandidateExposure(id, clipId, assetId).catch(() => {});
    },
    async previewCompositionCandidate(id, clipId, assetId) {
      if (find(id)) await recordCandidatePreview(id, clipId, assetId).catch(() => {});
    },
  };
}

export const useCompositionActions = (ctl: TurnController): CompositionActions => useMemo(() => compositionActions(ctl), [ctl]);
