// Reading, ranking and merging the workflow (plan) records of a chat.
import type { ChatWorkflow } from './chatTypes';
import { isRecord, positiveNumber } from './jsonReaders';

export type WorkflowClientStatus = 'staged' | 'executing' | 'error' | 'ready';

/** The value (or its `workflow` member) when it is a workflow: steps a list, a status, a positive chat id. */
export function parseWorkflow(value: unknown): ChatWorkflow | null {
  if (!isRecord(value)) return null;
  const candidate = isRecord(value.workflow) ? value.workflow : value;
  const { steps, status, chatId } = candidate;
  if (!Array.isArray(steps) || typeof status !== 'string' || status === '' || positiveNumber(chatId) === null) return null;
  return candidate as ChatWorkflow;
}

export function workflowClientStatus(workflow: ChatWorkflow | null | undefined): WorkflowClientStatus {
  switch (workflow?.status) {
    case 'staged':
      return 'staged';
    case 'running':
      return 'executing';
    case 'failed':
    case 'interrupted':
      return 'error';
    default:
      return 'ready';
  }
}

export const isWorkflowLive = (workflow: ChatWorkflow | null | undefined): boolean => workflow?.status === 'staged' || workflow?.status === 'running';

/** "staged" 0, "running" 1, anything else (a final state) 2. */
export const workflowRank = (workflow: ChatWorkflow): number => (workflow.status === 'staged' ? 0 : workflow.status === 'running' ? 1 : 2);

/** Whether `incoming` replaces `current`: a workflow never goes back in rank or time. */
export function workflowSupersedes(current: ChatWorkflow | null | undefined, incoming: ChatWorkflow): boolean {
  if (!current) return true;
  if (current.workflowId === incoming.workflowId) {
    if (workflowRank(incoming) < workflowRank(current)) return false;
    const currentTime = positiveNumber(current.updatedAt);
    const incomingTime = positiveNumber(incoming.updatedAt);
    return !(currentTime !== null && incomingTime !== null && incomingTime < currentTime);
  }
  const incomingCreated = positiveNumber(incoming.createdAt);
  if (incomingCreated === null) return false;
  const currentCreated = positiveNumber(current.createdAt);
  return currentCreated === null || currentCreated <= incomingCreated;
}

/** Keeps the background continuation of the same workflow when the incoming copy says nothing of it. */
export function carryContinuation(current: ChatWorkflow | null | undefined, incoming: ChatWorkflow): ChatWorkflow {
  if (!current || current.workflowId !== incoming.workflowId) return incoming;
  if (incoming.continuationStatus !== undefined || current.continuationStatus === undefined) return incoming;
  const carried: ChatWorkflow = { ...incoming, continuationStatus: current.continuationStatus };
  if (current.continuationMessage !== undefined) carried.continuationMessage = current.continuationMessage;
  return carried;
}
