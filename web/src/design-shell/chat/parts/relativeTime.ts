// When a chat was last touched, for the quick-chat lists: its time and how long ago that was.
import type { ChatSessionSummary } from '../chatTypes';

const minuteMs = 60_000;
const hourMs = 60 * minuteMs;
const dayMs = 24 * hourMs;

export type QuickChatSession = Pick<ChatSessionSummary, 'id' | 'title'> & Partial<Pick<ChatSessionSummary, 'updated_at' | 'last_opened_at' | 'created_at'>>;

/** The first parseable of `updated_at`, `last_opened_at`, `created_at`, in milliseconds; else null. */
export function sessionTime(session: QuickChatSession): number | null {
  for (const value of [session.updated_at, session.last_opened_at, session.created_at]) {
    if (typeof value !== 'string' || value.trim() === '') continue;
    const time = Date.parse(value);
    if (Number.isFinite(time)) return time;
  }
  return null;
}

/** Newest first by the session's time, else by its id as a number. */
export function sortSessionsNewestFirst<T extends QuickChatSession>(sessions: readonly T[]): T[] {
  const key = (session: T): number => sessionTime(session) ?? (Number(session.id) || 0);
  return [...sessions].sort((a, b) => key(b) - key(a) || Number(b.id) - Number(a.id));
}

/** "now" under a minute, then minutes ("m"), hours ("h"), days ("d") under 30 days, else the local date. */
export function relativeTimeLabel(time: number, now: number): string {
  const elapsed = Math.max(0, now - time);
  if (elapsed < minuteMs) return 'now';
  if (elapsed < hourMs) return `${Math.floor(elapsed / minuteMs)}m`;
  if (elapsed < dayMs) return `${Math.floor(elapsed / hourMs)}h`;
  if (elapsed < 30 * dayMs) return `${Math.floor(elapsed / dayMs)}d`;
  return new Date(time).toLocaleDateString();
}
