// The place of one composition in the thread: its timeline editor, bound to the chat controller's
// composition calls. Outside a chat panel (no controller to edit through) it shows the
// composition's summary: its request, clip count and revision.
import { useMemo } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatComposition } from '../chatTypes';
import { CompositionTimelineEditor } from '../composition';
import { useCompositionSlotHost, type CompositionSlotHost } from './compositionSlotHost';

export interface CompositionSlotProps {
  composition: ChatComposition;
  chatId: number | null;
  lang: Lang;
}

export function CompositionSlot({ composition, lang }: CompositionSlotProps) {
  const host = useCompositionSlotHost();
  if (host) return <BoundCompositionEditor composition={composition} lang={lang} host={host} />;
  const request = composition.prompt ?? composition.soundRequest?.intent ?? '';
  const clips = composition.clips.length;
  const clipText = lang === 'zh' ? `${clips} 个片段` : `${clips} ${clips === 1 ? 'clip' : 'clips'}`;
  return (
    <section className="chat-composition-summary" data-composition-id={composition.id}>
      {request !== '' && (
        <p className="chat-composition-request" data-chat-copyable="">
          {request}
        </p>
      )}
      <p className="chat-composition-meta">
        {clipText}
        {composition.revision !== undefined ? ` · r${composition.revision}` : ''}
      </p>
    </section>
  );
}

function BoundCompositionEditor({ composition, lang, host }: { composition: ChatComposition; lang: Lang; host: CompositionSlotHost }) {
  const { actions } = host;
  const id = composition.id;
  const bound = useMemo(
    () => ({
      onEdit: (clips: Parameters<typeof actions.editComposition>[1], operation: Parameters<typeof actions.editComposition>[2]) => actions.editComposition(id, clips, operation),
      onTimingEdit: (clipId: string, timing: Parameters<typeof actions.editCompositionClipTiming>[2]) => actions.editCompositionClipTiming(id, clipId, timing),
      onRevision: (direction: 'undo' | 'redo') => actions.changeCompositionRevision(id, direction),
      onSend: () => actions.sendComposition(id),
      onRefine: (clipId: string, prompt: string) => actions.refineComposition(id, clipId, prompt),
      onPreviewMix: (mutedClipIds: string[]) => actions.previewCompositionMix(id, mutedClipIds),
      onCandidateExposure: (clipId: string, assetId: number) => actions.exposeCompositionCandidates(id, clipId, assetId),
      onCandidatePreview: (clipId: string, assetId: number) => actions.previewCompositionCandidate(id, clipId, assetId),
    }),
    [actions, id],
  );
  return <CompositionTimelineEditor composition={composition} busy={host.busy} lang={lang} {...bound} />;
}
