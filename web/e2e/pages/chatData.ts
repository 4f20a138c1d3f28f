// Test-only page: exposes the chat data client to browser tests as `window.chatDataProbe`. Each
// call answers { ok: true, value } or { ok: false, name, status, code, message }, since errors do
// not cross into the test process intact.
import { ApiError } from '../../src/desktopShell/sidecarErrors';
import {
  buildChatTurns,
  fetchChatMessages,
  fetchChatSessions,
  fetchSessionCompositions,
  fetchSkillProfileRevisions,
  fetchSkills,
  fetchSkillVersion,
  saveSkillProfileRevision,
  warmLlmToolCapability,
} from '../../src/design-shell/chat';

type Outcome = { ok: true; value: unknown } | { ok: false; name: string; status?: number; code?: string; message: string };

const settle = async (call: () => Promise<unknown>): Promise<Outcome> => {
  try {
    return { ok: true, value: await call() };
  } catch (error) {
    const failure = error instanceof Error ? error : new Error(String(error));
    return error instanceof ApiError
      ? { ok: false, name: failure.name, status: error.status, code: error.code, message: failure.message }
      : { ok: false, name: failure.name, message: failure.message };
  }
};

const calls = {
  fetchChatSessions,
  fetchChatMessages,
  fetchSessionCompositions,
  fetchSkills,
  fetchSkillVersion,
  saveSkillProfileRevision,
  fetchSkillProfileRevisions,
  warmLlmToolCapability,
  /** The turns the chat panel would show for a chat, by turn id and composition ids. */
  chatTurns: async (chatId: number) => {
    const [answer, compositions] = await Promise.all([fetchChatMessages(chatId), fetchSessionCompositions(chatId)]);
    const { turns } = buildChatTurns(answer.messages, new Map(), compositions);
    return turns.map((turn) => ({ turnId: turn.turnId, compositions: turn.compositions.map((c) => c.id), steps: turn.timeline.map((s) => s.id ?? s.kind) }));
  },
};

type Calls = typeof calls;
type Probe = { [Name in keyof Calls]: (...args: Parameters<Calls[Name]>) => Promise<Outcome> };

declare global {
  interface Window {
    chatDataProbe?: Probe;
  }
}

window.chatDataProbe = Object.fromEntries(
  Object.entries(calls).map(([name, call]) => [name, (...args: unknown[]) => settle(() => (call as (...a: unknown[]) => Promise<unknown>)(...args))]),
) as Probe;
