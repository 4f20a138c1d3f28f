// What the composer holds per conversation while the panel lives: the draft (with a revision that
// grows on every edit) and the attached audio. Switching chats shows that chat's own.
import { useCallback, useRef, useState } from 'react';
import type { AudioAttachment } from './audioAttachments';

export interface ConversationDraft {
  text: string;
  revision: number;
}

interface ConversationEntry {
  draft: ConversationDraft;
  attachments: AudioAttachment[];
}

const emptyEntry = (): ConversationEntry => ({ draft: { text: '', revision: 0 }, attachments: [] });

export interface ConversationState {
  draft: ConversationDraft;
  attachments: AudioAttachment[];
  setText: (text: string) => void;
  setAttachments: (update: (current: AudioAttachment[]) => AudioAttachment[]) => void;
  /** Reads another conversation's entry (the one a turn was sent from). */
  entryOf: (key: string) => { draft: ConversationDraft; attachments: AudioAttachment[] };
  /** Clears `key`'s draft when its revision is still `revision`, and removes the sent attachments. */
  clearSent: (key: string, revision: number, sentIds: readonly string[]) => void;
}

export function useConversationState(conversationKey: string): ConversationState {
  const entries = useRef(new Map<string, ConversationEntry>());
  const [, rerender] = useState(0);
  const changed = useCallback(() => rerender((count) => count + 1), []);

  const entryOf = useCallback((key: string): ConversationEntry => {
    let entry = entries.current.get(key);
    if (!entry) {
      entry = emptyEntry();
      entries.current.set(key, entry);
    }
    return entry;
  }, []);

  const setText = useCallback(
    (text: string) => {
      const entry = entryOf(conversationKey);
      entry.draft = { text, revision: entry.draft.revision + 1 };
      changed();
    },
    [conversationKey, entryOf, changed],
  );

  const setAttachments = useCallback(
    (update: (current: AudioAttachment[]) => AudioAttachment[]) => {
      const entry = entryOf(conversationKey);
      entry.attachments = update(entry.attachments);
      changed();
    },
    [conversationKey, entryOf, changed],
  );

  const clearSent = useCallback(
    (key: string, revision: number, sentIds: readonly string[]) => {
      const entry = entryOf(key);
      if (entry.draft.revision === revision) entry.draft = { text: '', revision: revision + 1 };
      const sent = new Set(sentIds);
      entry.attachments = entry.attachments.filter((attachment) => !sent.has(attachment.id));
      changed();
    },
    [entryOf, changed],
  );

  const current = entryOf(conversationKey);
  return { draft: current.draft, attachments: current.attachments, setText, setAttachments, entryOf, clearSent };
}
