// The quick-chat lists: the three most recent chats, or every chat with a way back.
import { useLang } from '../../../desktopShell/LanguageProvider';
import { relativeTimeLabel, sessionTime, sortSessionsNewestFirst, type QuickChatSession } from './relativeTime';
import './QuickChatList.css';

export const recentQuickChatCount = 3;

export interface QuickChatListProps {
  mode: 'recent' | 'all';
  sessions: readonly QuickChatSession[];
  onBack: () => void;
  onSeeAll: () => void;
  onSelect: (chatId: number) => void;
  /** The clock the relative times count from; tests pass their own. */
  now?: () => number;
}

export function QuickChatList({ mode, sessions, onBack, onSeeAll, onSelect, now = Date.now }: QuickChatListProps) {
  const { t } = useLang();
  const sorted = sortSessionsNewestFirst(sessions);
  if (mode === 'recent' && sorted.length === 0) return null;
  const shown = mode === 'recent' ? sorted.slice(0, recentQuickChatCount) : sorted;
  const at = now();

  return (
    <section className="ds-quick-chats" aria-label={t(mode === 'recent' ? 'recentChats' : 'allChats')}>
      <header className="ds-quick-chats-header">
        {mode === 'all' ? (
          <button type="button" className="ds-quick-chats-back" aria-label={t('backToQuickChat')} title={t('backToQuickChat')} onClick={onBack}>
            <svg viewBox="0 0 24 24" aria-hidden="true">
              <path d="M15 5 8 12l7 7" />
            </svg>
          </button>
        ) : null}
        <h3>{t(mode === 'recent' ? 'recentChats' : 'allChats')}</h3>
        {mode === 'recent' ? (
          <button type="button" className="ds-quick-chats-see-all" onClick={onSeeAll}>
            {t('seeAllChats')}
          </button>
        ) : null}
      </header>
      {shown.length === 0 ? (
        <p className="ds-quick-chats-empty">{t('noRecentChats')}</p>
      ) : (
        <ul className="ds-quick-chats-list">
          {shown.map((session) => {
            const time = sessionTime(session);
            return (
              <li key={session.id}>
                <button type="button" className="ds-quick-chat" onClick={() => onSelect(Number(session.id))}>
                  <span className="ds-quick-chat-title">{session.title}</span>
                  {time !== null ? <span className="ds-quick-chat-time">{relativeTimeLabel(time, at)}</span> : null}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
