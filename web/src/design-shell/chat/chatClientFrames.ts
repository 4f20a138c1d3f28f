// The frames a chat panel sends on the turn socket, their keys in the order the sidecar reads them.
import type { ChatAudioAttachment, ChatSendSkill } from './chatControllerTypes';
import type { ChatClarification, ChatWorkflow } from './chatTypes';

export interface SendFrameInput {
  chatId: number | null;
  text: string;
  mode?: string;
  skill?: ChatSendSkill;
  audioAttachments?: ChatAudioAttachment[];
  locale: 'zh-CN' | 'en-US';
  clientTurnId: string;
  /** null: every database. */
  databaseIds: readonly number[] | null;
}

export function sendFrame(input: SendFrameInput): Record<string, unknown> {
  const frame: Record<string, unknown> = { type: 'send', chatId: input.chatId, text: input.text.trim(), mode: input.mode ?? 'default' };
  if (input.skill) {
    const skill: Record<string, unknown> = { id: input.skill.id, versionId: input.skill.versionId };
    if (input.skill.profileRevisionId) skill.profileRevisionId = input.skill.profileRevisionId;
    frame.skill = skill;
  }
  if (input.audioAttachments && input.audioAttachments.length > 0) {
    frame.audioAttachments = input.audioAttachments.map((attachment) =>
      attachment.path === undefined ? { name: attachment.name } : { name: attachment.name, path: attachment.path },
    );
  }
  frame.locale = input.locale;
  frame.clientTurnId = input.clientTurnId;
  frame.databaseIds = input.databaseIds === null ? null : [...input.databaseIds].sort((a, b) => a - b);
  return frame;
}

export const cancelPlanFrame = (workflow: ChatWorkflow): Record<string, unknown> => ({
  type: 'cancel_plan',
  chatId: workflow.chatId,
  workflowId: workflow.workflowId,
  planFingerprint: workflow.planFingerprint,
});

export const executePlanFrame = (workflow: ChatWorkflow): Record<string, unknown> => ({
  type: 'execute_plan',
  chatId: workflow.chatId,
  workflowId: workflow.workflowId,
  planFingerprint: workflow.planFingerprint,
  confirmationToken: workflow.confirmationToken,
});

export function clarificationFrame(clarification: ChatClarification, chatId: number, optionId: string | null): Record<string, unknown> {
  const frame: Record<string, unknown> = {
    type: optionId === null ? 'clarification_cancel' : 'clarification_response',
    chatId,
    turnId: clarification.turnId,
    clarificationId: clarification.id,
  };
  if (clarification.sourceMessageId !== undefined) frame.sourceMessageId = clarification.sourceMessageId;
  if (optionId !== null) frame.optionId = optionId;
  return frame;
}
