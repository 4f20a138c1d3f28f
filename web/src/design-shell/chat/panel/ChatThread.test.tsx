import { render, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ChatTurn, ChatWorkflow } from '../chatTypes';
import type { ChatController } from '../useChatController';
import { ChatThread } from './ChatThread';
import { firstPaintTurns, revealChunkTurns } from './useRevealedTurns';

const turnOf = (index: number): ChatTurn => ({
  turnId: `turn-${index}`,
  userMessage: { id: index * 2, chat_id: 1, role: 'user', message: `request ${index}` },
  assistantMessages: [{ id: index * 2 + 1, chat_id: 1, role: 'assistant', message: `answer ${index}` }],
  timeline: [],
  compositions: [],
});
const turnsUpTo = (count: number) => Array.from({ length: count }, (_, index) => turnOf(index));

function controllerWith(turns: ChatTurn[], activeChatId = 1): ChatController {
  return {
    activeChatId,
    turns,
    messages: turns.flatMap((turn) => [turn.userMessage, ...turn.assistantMessages].filter((message) => message !== null)),
    streamText: '',
    unassignedCompositions: [],
    compositions: [],
    workflow: null,
    activeTurnId: null,
    isBusy: false,
  } as unknown as ChatController;
}

function renderThread(turns: ChatTurn[], chatId = 1) {
  const thread = (controller: ChatController) => (
    <ChatThread controller={controller} lang="en" variant="workbench" assistantName="Quillarby" intro="" showTokenUsage={false} allSelected={false} />
  );
  const view = render(thread(controllerWith(turns, chatId)));
  const bubbles = () => [...view.container.querySelectorAll('.chat-user-bubble')].map((bubble) => bubble.textContent);
  return { bubbles, show: (next: ChatTurn[], nextChatId = chatId) => view.rerender(thread(controllerWith(next, nextChatId))) };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

describe('chat thread', () => {
  it('paints the end of a long chat first and the earlier turns a chunk a frame, in order', async () => {
    const thread = renderThread(turnsUpTo(100));
    expect(thread.bubbles()).toHaveLength(firstPaintTurns);
    expect(thread.bubbles().at(-1)).toBe('request 99');
    await waitFor(() => expect(thread.bubbles().length).toBeGreaterThan(firstPaintTurns));
    expect(thread.bubbles()).toHaveLength(firstPaintTurns + revealChunkTurns);
    await waitFor(() => expect(thread.bubbles()).toHaveLength(100));
    expect(thread.bubbles()).toEqual(turnsUpTo(100).map((turn) => turn.userMessage?.message));
  });

  it.each([
    ['no turns yet (read from the sidecar)', 0],
    ['a few turns from an older read', 3],
  ])('shows the end first when many turns arrive after the chat is shown with %s', async (_case, shownBefore) => {
    const thread = renderThread(turnsUpTo(shownBefore));
    for (let frame = 0; frame < 3; frame += 1) await nextFrame();
    expect(thread.bubbles()).toHaveLength(shownBefore);
    thread.show(turnsUpTo(100));
    expect(thread.bubbles()).toHaveLength(firstPaintTurns);
    expect(thread.bubbles().at(-1)).toBe('request 99');
    await waitFor(() => expect(thread.bubbles()).toHaveLength(100));
  });

  it('keeps every turn of a chat shown whole when a turn is added at its end, and starts over for another chat', async () => {
    const thread = renderThread(turnsUpTo(30));
    await waitFor(() => expect(thread.bubbles()).toHaveLength(30));
    thread.show(turnsUpTo(31));
    expect(thread.bubbles()).toHaveLength(31);
    expect(thread.bubbles()[0]).toBe('request 0');
    thread.show(turnsUpTo(80), 2);
    expect(thread.bubbles()).toHaveLength(firstPaintTurns);
    await waitFor(() => expect(thread.bubbles()).toHaveLength(80));
  });
});

describe('the interruption note', () => {
  const interruptedPlan = (turnId: string): ChatWorkflow =>
    ({ workflowId: 'wf-1', chatId: 1, status: 'interrupted', steps: [], turnId, interruptionReason: 'The sidecar restarted before the plan finished.' }) as ChatWorkflow;

  it.each([
    ["the last turn's plan, nothing under way (a chat opened after a restart)", 'turn-2', null, true],
    ["an earlier turn's plan, nothing under way", 'turn-0', null, false],
    ["an earlier turn's plan, that turn under way", 'turn-0', 'turn-0', true],
  ])('%s', (_case, planTurn, activeTurnId, shown) => {
    const controller = { ...controllerWith(turnsUpTo(3)), workflow: interruptedPlan(planTurn), activeTurnId } as ChatController;
    const view = render(<ChatThread controller={controller} lang="en" variant="workbench" assistantName="Quillarby" intro="" showTokenUsage={false} allSelected={false} />);
    const note = view.container.querySelector('.chat-workflow-note[role="alert"]');
    expect(note?.textContent ?? null).toBe(shown ? 'The sidecar restarted before the plan finished.' : null);
  });
});
