// The broadcast channel on which the chat panels of all windows share plan and workflow changes.
import type { ChatWorkflow } from './chatTypes';
import { isRecord } from './jsonReaders';
import { parseWorkflow } from './workflowModel';

export const workflowChannelName = 'quillarby.chat.workflow.v1';

/** A random UUID, else the time in milliseconds, a hyphen and a random number. */
export const newWorkflowSourceId = (): string =>
  typeof globalThis.crypto?.randomUUID === 'function' ? globalThis.crypto.randomUUID() : `${Date.now()}-${Math.random()}`;

export interface WorkflowChannel {
  post(workflow: ChatWorkflow): void;
  close(): void;
}

/** Opens the channel; `onWorkflow` hears workflows posted by other sources. Without channels, a no-op. */
export function openWorkflowChannel(sourceId: string, onWorkflow: (workflow: ChatWorkflow) => void): WorkflowChannel {
  if (typeof BroadcastChannel !== 'function') return { post: () => {}, close: () => {} };
  const channel = new BroadcastChannel(workflowChannelName);
  channel.onmessage = (message: MessageEvent<unknown>) => {
    const data = message.data;
    if (!isRecord(data) || data.type !== 'workflow' || data.sourceId === sourceId) return;
    const workflow = parseWorkflow(data.workflow);
    if (workflow) onWorkflow(workflow);
  };
  let closed = false;
  return {
    post(workflow) {
      if (closed) return;
      try {
        channel.postMessage({ type: 'workflow', sourceId, workflow });
      } catch {
        // A workflow that cannot be cloned or a closing page: the other windows re-read it anyway.
      }
    },
    close() {
      closed = true;
      channel.close();
    },
  };
}
