// One turn of the thread: the user's bubble, its processing steps, the answers with their
// smart-search cards and video notice, its compositions and its token usage.
import { memo } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatMessage, ChatTurn } from '../chatTypes';
import { turnTokenUsage } from '../chatTurns';
import { parseMetadata } from '../messageMetadata';
import { ChatAudioPreview } from '../parts/smartSearch/ChatAudioPreview';
import { parseSmartSearchResult } from '../parts/smartSearch/smartSearchResult';
import { CompositionSlot } from './CompositionSlot';
import { panelTexts } from './panelTexts';
import { ThinkingCard } from './ThinkingCard';
import { needsVideoResource, VideoResourceNotice } from './VideoResourceNotice';

export interface ChatTurnViewProps {
  turn: ChatTurn;
  chatId: number | null;
  lang: Lang;
  assistantName: string;
  live: boolean;
  stepsOpen: boolean;
  onToggleSteps: (turnId: string) => void;
  showTokenUsage: boolean;
}

export function AssistantAnswer({ name, text }: { name: string; text: string }) {
  return (
    <div className="chat-answer">
      <span className="chat-answer-name">{name}</span>
      <div className="chat-answer-text" data-chat-copyable="">
        {text}
      </div>
    </div>
  );
}

function AssistantMessage({ message, lang, name }: { message: ChatMessage; lang: Lang; name: string }) {
  const metadata = parseMetadata(message);
  const smartSearch = parseSmartSearchResult(metadata);
  return (
    <>
      <AssistantAnswer name={name} text={message.message} />
      {needsVideoResource(metadata) && <VideoResourceNotice lang={lang} />}
      {smartSearch && <ChatAudioPreview result={smartSearch} lang={lang} />}
    </>
  );
}

// One formatter per language: a number's own toLocaleString builds a new formatter on every call,
// which some engines pay for dearly in a long thread.
const countFormats: Partial<Record<Lang, Intl.NumberFormat>> = {};
const formatCount = (value: number, lang: Lang): string =>
  (countFormats[lang] ??= new Intl.NumberFormat(lang === 'zh' ? 'zh-CN' : 'en-US')).format(value);

export const ChatTurnView = memo(function ChatTurnView({ turn, chatId, lang, assistantName, live, stepsOpen, onToggleSteps, showTokenUsage }: ChatTurnViewProps) {
  const t = panelTexts[lang];
  const usage = showTokenUsage ? turnTokenUsage(turn) : null;
  const number = (value: number) => formatCount(value, lang);
  return (
    <article className="chat-turn" data-turn-id={turn.turnId}>
      {turn.userMessage && (
        <div className="chat-user-bubble" data-chat-copyable="" data-turn-id={turn.turnId}>
          {turn.userMessage.message}
        </div>
      )}
      {turn.timeline.length > 0 && <ThinkingCard steps={turn.timeline} lang={lang} live={live} open={stepsOpen} onToggle={() => onToggleSteps(turn.turnId)} />}
      {turn.assistantMessages.map((message) => (
        <AssistantMessage key={message.id} message={message} lang={lang} name={assistantName} />
      ))}
      {turn.compositions.map((composition) => (
        <CompositionSlot key={composition.id} composition={composition} chatId={chatId} lang={lang} />
      ))}
      {usage && (
        <p className="chat-token-usage">
          {t.tokenUsage} · {t.input} {number(usage.inputTokens)} · {t.output} {number(usage.outputTokens)} · {t.total} {number(usage.totalTokens)}
        </p>
      )}
    </article>
  );
});
