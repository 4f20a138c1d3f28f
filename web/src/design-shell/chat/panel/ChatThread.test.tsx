import { render, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ChatTurn } from '../chatTypes';
import type { ChatController } from '../useChatController';
import { ChatThread, firstPaintTurns } from './ChatThread';

const turnOf = (index: number): ChatTurn => ({
  turnId: `turn-${index}`,
  userMessage: { id: index * 2, chat_id: 1, role: 'user', message: `request ${index}` },
  assistantMessages: [{ id: index * 2 + 1, chat_id: 1, role: 'assistant', message: `answer ${index}` }],
  timeline: [],
  compositions: [],
});

function controllerWith(turns: ChatTurn[]): ChatController {
  return {
    activeChatId: 1,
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

describe('chat thread', () => {
  it('paints the end of a long chat first and every turn a frame later', async () => {
    const turns = Array.from({ length: 100 }, (_, index) => turnOf(index));
    const view = render(
      <ChatThread controller={controllerWith(turns)} lang="en" variant="workbench" assistantName="Quillarby" intro="" showTokenUsage={false} allSelected={false} />,
    );
    const bubbles = () => [...view.container.querySelectorAll('.chat-user-bubble')].map((bubble) => bubble.textContent);
    expect(bubbles()).toHaveLength(firstPaintTurns);
    expect(bubbles().at(-1)).toBe('request 99');
    await waitFor(() => expect(bubbles()).toHaveLength(100));
    expect(bubbles()[0]).toBe('request 0');
  });
});
