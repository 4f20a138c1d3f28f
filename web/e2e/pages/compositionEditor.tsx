// Test-only page: the compositions of one chat (`?chatId=`, default 1) in composition timeline
// editors against the stand-in, with the composition actions the chat panel binds (a 409 on a
// timing save reloads the composition). `window.compositionProbe` reads the shown compositions,
// the toasts and the preview player, and can mark the editors busy.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { listenPageEvent, pageEvents } from '../../src/desktopShell/pageEvents';
import { ApiError } from '../../src/desktopShell/sidecarErrors';
import { CommandProvider, useCommandSystem } from '../../src/design-shell/commands/CommandProvider';
import {
  fetchCompositionPreviewMix,
  fetchSessionCompositions,
  patchClipTiming,
  putComposition,
  recordCandidateExposure,
  recordCandidatePreview,
  refineCompositionClip,
  sendCompositionToReaper,
  stepCompositionRevision,
  type ChatComposition,
} from '../../src/design-shell/chat';
import { CompositionTimelineEditor } from '../../src/design-shell/chat/composition';
import { fetchPreviewStatus } from '../../src/design-shell/sound';
import '../../src/design-shell/design-shell.css';

const params = new URLSearchParams(window.location.search);
const chatId = Number(params.get('chatId') ?? '1');
const lang = params.get('lang') === 'zh' ? 'zh' : 'en';

const toasts: string[] = [];
listenPageEvent(pageEvents.toast, (detail) => toasts.push(String(detail.message)));

const probeState = {
  compositions: [] as ChatComposition[],
  renders: 0,
  setBusy: (_busy: boolean) => undefined as void,
  run: (_command: string) => Promise.resolve() as Promise<unknown>,
};

const compositionProbe = {
  compositions: () => probeState.compositions,
  composition: (id: string) => probeState.compositions.find((entry) => entry.id === id) ?? null,
  toasts: () => [...toasts],
  status: async () => {
    const status = await fetchPreviewStatus();
    return { owner: status.owner, state: status.state, duration: status.duration, rangeStart: status.rangeStart, rangeEnd: status.rangeEnd };
  },
  renders: () => probeState.renders,
  setBusy: (busy: boolean) => probeState.setBusy(busy),
  /** Runs a command as its shortcut would. */
  run: async (command: string) => {
    await probeState.run(command);
  },
};

declare global {
  interface Window {
    compositionProbe?: typeof compositionProbe;
    compositionFirstRenderMs?: number;
  }
}

function EditorPage() {
  const [compositions, setCompositions] = useState<ChatComposition[]>([]);
  const [busy, setBusy] = useState(false);
  const listRef = useRef(compositions);
  listRef.current = compositions;
  probeState.compositions = compositions;
  probeState.setBusy = setBusy;
  const { executeCommand } = useCommandSystem();
  probeState.run = executeCommand;

  useEffect(() => {
    void fetchSessionCompositions(chatId).then((list) => {
      setCompositions(list);
      window.compositionProbe = compositionProbe;
    });
  }, []);

  const upsert = useCallback((next: ChatComposition) => setCompositions((list) => list.map((entry) => (entry.id === next.id ? next : entry))), []);
  const find = (id: string) => listRef.current.find((entry) => entry.id === id);
  const head = (id: string) => find(id)?.headRevisionId ?? '';
  const withBusy = async <T,>(work: () => Promise<T>): Promise<T> => {
    setBusy(true);
    try {
      return await work();
    } finally {
      setBusy(false);
    }
  };

  const actions = useMemo(
    () => (id: string) => ({
      onEdit: (clips: ChatComposition['clips'], operation: { type: string }) => withBusy(async () => upsert(await putComposition(id, clips, operation, head(id)))),
      onTimingEdit: async (clipId: string, timing: { startMs: number; sourceIn: number; sourceOut: number }) => {
        try {
          upsert(await patchClipTiming(id, clipId, timing, head(id)));
        } catch (failure) {
          if (failure instanceof ApiError && failure.status === 409) {
            const reloaded = (await fetchSessionCompositions(chatId)).find((entry) => entry.id === id);
            if (reloaded) upsert(reloaded);
          }
          throw failure;
        }
      },
      onRevision: async (direction: 'undo' | 'redo') => upsert(await stepCompositionRevision(id, direction)),
      onSend: () => withBusy(async () => upsert((await sendCompositionToReaper(id, head(id))).composition)),
      onRefine: (clipId: string, prompt: string) => withBusy(async () => upsert(await refineCompositionClip(id, clipId, prompt, head(id)))),
      onPreviewMix: (mutedClipIds: string[]) => fetchCompositionPreviewMix(id, { expectedHeadRevisionId: head(id), mutedClipIds }),
      onCandidateExposure: (clipId: string, assetId: number) => recordCandidateExposure(id, clipId, assetId).catch(() => undefined),
      onCandidatePreview: (clipId: string, assetId: number) => recordCandidatePreview(id, clipId, assetId).catch(() => undefined),
    }),
    // The actions read the list through its ref.
    [upsert],
  );

  useEffect(() => {
    probeState.renders += 1;
    if (compositions.length > 0 && window.compositionFirstRenderMs === undefined) window.compositionFirstRenderMs = performance.now();
  });

  return (
    <div className="design-shell" data-chat-thread style={{ padding: 16, maxWidth: 900 }}>
      {compositions.map((composition) => (
        <CompositionTimelineEditor key={composition.id} composition={composition} busy={busy} lang={lang} {...actions(composition.id)} />
      ))}
    </div>
  );
}

const root = document.getElementById('root');
if (root)
  createRoot(root).render(
    <CommandProvider activeModule="chat" preferencesOpen={false}>
      <EditorPage />
    </CommandProvider>,
  );
