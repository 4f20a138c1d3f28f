import { describe, expect, it } from 'vitest';
import type { ChatWorkflow } from './chatTypes';
import { carryContinuation, isWorkflowLive, parseWorkflow, workflowClientStatus, workflowSupersedes } from './workflowModel';

const workflow = (fields: Partial<ChatWorkflow>): ChatWorkflow => ({ workflowId: 'w1', chatId: 4, status: 'running', steps: [], ...fields });

describe('parseWorkflow', () => {
  it.each<[string, unknown, boolean]>([
    ['a workflow', { chatId: 4, status: 'staged', steps: [] }, true],
    ['one under "workflow"', { workflow: { chatId: 4, status: 'staged', steps: [] } }, true],
    ['steps not a list', { chatId: 4, status: 'staged', steps: {} }, false],
    ['an empty status', { chatId: 4, status: '', steps: [] }, false],
    ['chat id 0', { chatId: 0, status: 'staged', steps: [] }, false],
    ['chat id as text', { chatId: '4', status: 'staged', steps: [] }, false],
    ['null', null, false],
    ['a list', [], false],
  ])('%s', (_name, value, valid) => {
    expect(parseWorkflow(value) !== null).toBe(valid);
  });
});

describe('client status', () => {
  it.each([
    ['staged', 'staged', true],
    ['running', 'executing', true],
    ['failed', 'error', false],
    ['interrupted', 'error', false],
    ['completed', 'ready', false],
  ])('%s shows as %s', (status, shown, live) => {
    expect(workflowClientStatus(workflow({ status }))).toBe(shown);
    expect(isWorkflowLive(workflow({ status }))).toBe(live);
  });
  it('shows none as ready', () => expect(workflowClientStatus(null)).toBe('ready'));
});

describe('workflowSupersedes', () => {
  it.each<[string, ChatWorkflow | null, ChatWorkflow, boolean]>([
    ['anything beats none', null, workflow({ status: 'staged' }), true],
    ['a staged copy never replaces a running one', workflow({ status: 'running' }), workflow({ status: 'staged' }), false],
    ['a failed copy replaces a running one', workflow({ status: 'running' }), workflow({ status: 'failed' }), true],
    ['a running copy never replaces a final one', workflow({ status: 'completed' }), workflow({ status: 'running' }), false],
    ['an older copy loses', workflow({ updatedAt: 200 }), workflow({ updatedAt: 100 }), false],
    ['an equal time wins', workflow({ updatedAt: 200 }), workflow({ updatedAt: 200 }), true],
    ['an incoming time of 0 wins', workflow({ updatedAt: 200 }), workflow({ updatedAt: 0 }), true],
    ['an incoming copy without a time wins', workflow({ updatedAt: 200 }), workflow({}), true],
    ['another workflow without createdAt never replaces', workflow({ createdAt: 100 }), workflow({ workflowId: 'w2' }), false],
    ['another workflow without createdAt never replaces one without either', workflow({}), workflow({ workflowId: 'w2' }), false],
    ['a newer other workflow wins', workflow({ createdAt: 100 }), workflow({ workflowId: 'w2', createdAt: 150 }), true],
    ['an equally old other workflow wins', workflow({ createdAt: 100 }), workflow({ workflowId: 'w2', createdAt: 100 }), true],
    ['an older other workflow loses', workflow({ createdAt: 100 }), workflow({ workflowId: 'w2', createdAt: 50 }), false],
    ['a dated other workflow beats an undated one', workflow({}), workflow({ workflowId: 'w2', createdAt: 5 }), true],
  ])('%s', (_name, current, incoming, wins) => {
    expect(workflowSupersedes(current, incoming)).toBe(wins);
  });
});

describe('carryContinuation', () => {
  const pending = workflow({ continuationStatus: 'pending', continuationMessage: 'Still rendering' });

  it('keeps the pending status and its message when the incoming copy has none', () => {
    expect(carryContinuation(pending, workflow({ status: 'completed' }))).toEqual(
      workflow({ status: 'completed', continuationStatus: 'pending', continuationMessage: 'Still rendering' }),
    );
  });

  it.each<[string, ChatWorkflow | null, ChatWorkflow]>([
    ['an incoming status of its own', pending, workflow({ continuationStatus: 'failed' })],
    ['another workflow', pending, workflow({ workflowId: 'w2' })],
    ['no current continuation', workflow({}), workflow({ status: 'completed' })],
    ['no current workflow', null, workflow({})],
  ])('leaves the incoming copy alone for %s', (_name, current, incoming) => {
    expect(carryContinuation(current, incoming)).toBe(incoming);
  });

  it('carries the status alone when the current copy has no message', () => {
    expect(carryContinuation(workflow({ continuationStatus: 'pending' }), workflow({}))).toEqual(workflow({ continuationStatus: 'pending' }));
  });
});
