// The place of one composition in the thread. Until the timeline editor is joined here, it shows
// the composition's summary: its request, clip count and revision.
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatComposition } from '../chatTypes';

export interface CompositionSlotProps {
  composition: ChatComposition;
  chatId: number | null;
  lang: Lang;
}

export function CompositionSlot({ composition, lang }: CompositionSlotProps) {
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
