// The panel's header: the chat's title (in the quick variant a button to the chat list), the
// message count, and in the quick variant the new-chat and add-to-chat buttons.
import { useLang } from '../../../desktopShell/LanguageProvider';
import { messageCountText } from './panelTexts';

export interface ChatPanelHeaderProps {
  variant: 'workbench' | 'quick';
  title: string;
  messageCount: number;
  hasChat: boolean;
  actionsDisabled: boolean;
  onOpenHistory: () => void;
  onNewChat: () => void;
  onAddToChat: () => void;
}

export function ChatPanelHeader({ variant, title, messageCount, hasChat, actionsDisabled, onOpenHistory, onNewChat, onAddToChat }: ChatPanelHeaderProps) {
  const { lang, t } = useLang();
  return (
    <header className="chat-panel-header">
      {variant === 'workbench' ? (
        <h2 className="chat-panel-title">{title}</h2>
      ) : (
        <button type="button" className="chat-panel-title" aria-label={`${t('openChatHistory')}: ${title}`} onClick={onOpenHistory}>
          {title}
        </button>
      )}
      <span className="chat-panel-count">{messageCountText(messageCount, lang)}</span>
      {variant === 'quick' && (
        <span className="chat-panel-actions">
          {hasChat && (
            <button type="button" disabled={actionsDisabled} onClick={onNewChat}>
              {t('newChat')}
            </button>
          )}
          <button type="button" disabled={!hasChat || actionsDisabled} onClick={onAddToChat}>
            {t('addToChat')}
          </button>
        </span>
      )}
    </header>
  );
}
