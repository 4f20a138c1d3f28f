// Sending from the composer: what is sent (text, skill or attachments), and the clean-up once the
// sidecar accepts the turn: the draft (unless edited since), exactly the sent attachments and a
// one-shot skill (only when it is still the one sent), all in the conversation sent from. A refused
// or failed send keeps everything.
import { useCallback, useEffect, useRef } from 'react';
import type { ChatSendOptions } from '../chatControllerTypes';
import { turnSkill, type SkillBinding } from '../parts/skills/skillBinding';
import type { ChatController } from '../useChatController';
import type { ConversationState } from './useConversationState';

interface PendingAcceptance {
  turnId: string;
  originKey: string;
  cleanUp: () => void;
}

export function usePanelSending(
  controller: ChatController,
  conversation: ConversationState,
  binding: SkillBinding | null,
  consumeOneShot: (binding: SkillBinding, conversationKey: string) => void,
  canSend: boolean,
): () => Promise<void> {
  const pending = useRef<PendingAcceptance | null>(null);
  const latestAccepted = useRef(controller.acceptedTurn);
  latestAccepted.current = controller.acceptedTurn;

  useEffect(() => {
    const accepted = controller.acceptedTurn;
    const waiting = pending.current;
    if (!accepted || !waiting || accepted.turnId !== waiting.turnId || accepted.originKey !== waiting.originKey) return;
    pending.current = null;
    waiting.cleanUp();
  }, [controller.acceptedTurn]);

  return useCallback(async () => {
    if (!canSend) return;
    const originKey = controller.conversationKey;
    const { draft, attachments } = conversation.entryOf(originKey);
    const text = draft.text.trim();
    const options: ChatSendOptions = {};
    if (attachments.length > 0) {
      options.audioAttachments = attachments.map((attachment) => (attachment.path === undefined ? { name: attachment.name } : { name: attachment.name, path: attachment.path }));
    } else if (binding) {
      options.skill = turnSkill(binding);
    }
    const sentBinding = attachments.length === 0 ? binding : null;
    const sentRevision = draft.revision;
    const sentIds = attachments.map((attachment) => attachment.id);
    let turnId: string | null;
    try {
      turnId = await controller.send(text, options.skill || options.audioAttachments ? options : undefined);
    } catch {
      return;
    }
    if (turnId === null) return;
    pending.current = {
      turnId,
      originKey,
      cleanUp: () => {
        conversation.clearSent(originKey, sentRevision, sentIds);
        if (sentBinding && sentBinding.mode === 'oneShot') consumeOneShot(sentBinding, originKey);
      },
    };
    // The acceptance may already have arrived while `send` resolved.
    const accepted = latestAccepted.current;
    if (accepted && accepted.turnId === turnId && accepted.originKey === originKey) {
      const waiting = pending.current;
      pending.current = null;
      waiting.cleanUp();
    }
  }, [canSend, controller, conversation, binding, consumeOneShot]);
}
