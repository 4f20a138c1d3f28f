// The controller's writes into the chat's message cache: a workflow, a single message.
import type { QueryClient } from '@tanstack/react-query';
import { chatQueryKeys } from './chatQueries';
import type { ChatMessage, ChatSessionMessages, ChatWorkflow } from './chatTypes';
import { carryContinuation, workflowSupersedes } from './workflowModel';

const emptyAnswer = (workflow: ChatWorkflow | null): ChatSessionMessages => ({ messages: [], workflow, context: {}, videoSoundJob: null });

/** Writes the workflow into its chat's entry unless that entry holds it already or a newer one. */
export function writeWorkflowToCache(queryClient: QueryClient, workflow: ChatWorkflow): void {
  if (!(workflow.chatId > 0)) return;
  const key = chatQueryKeys.messages(workflow.chatId);
  const existing = queryClient.getQueryData<ChatSessionMessages>(key);
  if (existing?.workflow === workflow) return;
  if (existing?.workflow && !workflowSupersedes(existing.workflow, workflow)) return;
  const merged = carryContinuation(existing?.workflow ?? null, workflow);
  queryClient.setQueryData<ChatSessionMessages>(key, existing ? { ...existing, workflow: merged } : emptyAnswer(merged));
  if (!existing) void queryClient.invalidateQueries({ queryKey: key, exact: true, refetchType: 'none' });
}

/** Puts a message into its chat's entry, replacing one with the same id. */
export function writeMessageToCache(queryClient: QueryClient, chatId: number, message: ChatMessage): void {
  const key = chatQueryKeys.messages(chatId);
  const existing = queryClient.getQueryData<ChatSessionMessages>(key) ?? emptyAnswer(null);
  const index = existing.messages.findIndex((entry) => entry.id === message.id);
  const messages = index < 0 ? [...existing.messages, message] : existing.messages.map((entry, i) => (i === index ? message : entry));
  queryClient.setQueryData<ChatSessionMessages>(key, { ...existing, messages });
}
