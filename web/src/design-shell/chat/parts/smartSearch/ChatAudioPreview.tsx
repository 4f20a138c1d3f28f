// The smart-search result cards under an assistant answer: a click previews a sound through the
// shared player, a drag takes it into the DAW.
import { useEffect, useMemo, useRef, type KeyboardEvent, type PointerEvent } from 'react';
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import { isDesktopHost } from '../../../../desktopShell';
import type { SoundAssetDragPayload } from '../../../sound/dragPayloads';
import { dragFilesOut, recordPreferenceEvent, SoundSearchLearningContext, startAssetPointerDrag, type PreferenceEventInput } from '../../../transfer';
import { llmErrorText } from './llmErrorText';
import type { SmartSearchResult, SmartSearchSound } from './smartSearchResult';
import { failureMessage, useChatPreviewPlayback } from './useChatPreviewPlayback';
import './ChatAudioPreview.css';

const texts = {
  en: {
    section: 'Smart Search results',
    hint: 'Click to preview · Drag audio into your DAW',
    refining: 'Search refinement is incomplete. These results are provisional; search again to refresh the ranking.',
    play: 'Play',
    stop: 'Stop',
    tooltip: 'Drag this sound into your DAW',
    score: 'Score',
    browserDrag: 'Use the desktop app to drag into your DAW.',
    unavailable: 'Audio preview is unavailable.',
  },
  zh: {
    section: '智能搜索结果',
    hint: '点击试听 · 拖拽音频到 DAW',
    refining: '搜索优化尚未完成，当前展示暂定结果。可重新搜索以更新排名。',
    play: '播放',
    stop: '停止',
    tooltip: '拖动声音词条导入 DAW',
    score: '评分',
    browserDrag: '请在桌面应用中拖入 DAW。',
    unavailable: '音频试听不可用。',
  },
} as const;

export interface ChatAudioPreviewProps {
  result: SmartSearchResult;
  lang: Lang;
  /** Time between status polls while a sound plays; tests pass their own. */
  pollMs?: number;
}

const twoDigits = (rank: number): string => String(rank).padStart(2, '0');
const scoreText = (score: number | undefined): string => (score === undefined ? '—' : score.toFixed(1));
const durationText = (duration: number | undefined): string => (duration === undefined ? '—' : `${duration.toFixed(2)}s`);

export function ChatAudioPreview({ result, lang, pollMs }: ChatAudioPreviewProps) {
  const t = texts[lang];
  const { playingId, error, setError, toggle } = useChatPreviewPlayback(pollMs);
  const learning = useRef(new SoundSearchLearningContext());
  useEffect(() => learning.current.setQuery(result.query), [result.query]);
  const orderedIds = useMemo(() => result.sounds.map((sound) => sound.assetId), [result.sounds]);

  const status = result.refining === true ? t.refining : result.warning ? llmErrorText(result.warning, lang === 'zh') : null;

  const play = (sound: SmartSearchSound) => toggle(sound, () => learning.current.noteAuditioned(sound.assetId));

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>, sound: SmartSearchSound) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    play(sound);
  };

  const dragOut = (sounds: readonly SmartSearchSound[]) => {
    if (!isDesktopHost()) {
      setError(t.browserDrag);
      return;
    }
    const assetIds = sounds.map((sound) => sound.assetId);
    dragFilesOut(sounds.map((sound) => sound.path))
      .then((outcome) => {
        if (outcome !== 'dropped') return;
        const event: PreferenceEventInput = { action: 'drag_adopt', origin: 'chat_search', assetIds };
        const context = learning.current.contextFor(assetIds, orderedIds);
        if (context.query !== '') Object.assign(event, context);
        recordPreferenceEvent(event);
      })
      .catch((failure: unknown) => setError(failureMessage(failure)));
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>, sound: SmartSearchSound) => {
    if (event.target instanceof Element && event.target.closest('button')) return;
    const payload: SoundAssetDragPayload = { kind: 'sound-assets', assets: [{ id: sound.assetId, name: sound.name, path: sound.path }] };
    startAssetPointerDrag(event, payload, { onExternalDrop: () => dragOut([sound]) });
  };

  return (
    <section className="ds-chat-audio-preview" aria-label={t.section}>
      {result.sounds.length > 0 ? <p className="ds-chat-audio-preview-hint">{t.hint}</p> : null}
      {status ? (
        <p className="ds-chat-audio-preview-status" role="status">
          {status}
        </p>
      ) : null}
      {result.sounds.length > 0 ? (
        <div className="ds-chat-audio-preview-cards">
          {result.sounds.map((sound, index) => {
            const rank = index + 1;
            const playing = playingId === sound.assetId;
            return (
              <div
                key={`${sound.assetId}-${index}`}
                className={playing ? 'ds-chat-sound-card playing' : 'ds-chat-sound-card'}
                role="button"
                tabIndex={0}
                aria-pressed={playing}
                aria-label={`${playing ? t.stop : t.play} ${sound.name}`}
                title={t.tooltip}
                onClick={() => play(sound)}
                onKeyDown={(event) => onKeyDown(event, sound)}
                onPointerDown={(event) => onPointerDown(event, sound)}
              >
                <span className="ds-chat-sound-rank">{twoDigits(rank)}</span>
                <span className="ds-chat-sound-icon" aria-hidden="true">
                  <svg viewBox="0 0 24 24">{playing ? <rect x="7" y="7" width="10" height="10" rx="1.5" /> : <path d="M8 5.5v13l10.5-6.5z" />}</svg>
                </span>
                <span className="ds-chat-sound-text">
                  <span className="ds-chat-sound-name">{sound.name}</span>
                  <span className="ds-chat-sound-meta">
                    #{rank} · {t.score} {scoreText(sound.score)}
                  </span>
                </span>
                <span className="ds-chat-sound-duration">{durationText(sound.duration)}</span>
              </div>
            );
          })}
        </div>
      ) : null}
      {error !== null ? (
        <p className="ds-chat-audio-preview-error" role="alert">
          {error || t.unavailable}
        </p>
      ) : null}
    </section>
  );
}
