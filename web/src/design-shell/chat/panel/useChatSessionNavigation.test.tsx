import { act, cleanup, render } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  emptyNavigationHistory,
  navigateTo,
  navigationEntryFromPayload,
  pushNavigationEntry,
  walkNavigationHistory,
  type NavigationEntry,
  type NavigationHistory,
} from '../../navigation';
import { useChatSessionNavigation } from './useChatSessionNavigation';

afterEach(cleanup);

let shown: () => number | null = () => null;

/** A chat panel reduced to its shown chat and its sessions. */
function Panel({ sessionIds }: { sessionIds: number[] }) {
  const [activeChatId, setActiveChatId] = useState<number | null>(3);
  shown = () => activeChatId;
  useChatSessionNavigation('workbench', activeChatId, sessionIds, setActiveChatId, () => setActiveChatId(null));
  return null;
}

describe('the shown chat as a navigation scope', () => {
  let history: NavigationHistory;
  const onEntry = (event: Event) => {
    const entry = navigationEntryFromPayload((event as CustomEvent<NavigationEntry>).detail);
    if (entry) history = pushNavigationEntry(history, entry);
  };
  beforeEach(() => {
    history = emptyNavigationHistory();
    window.addEventListener('quillarby:global-navigation', onEntry);
  });
  afterEach(() => window.removeEventListener('quillarby:global-navigation', onEntry));

  const open = (to: unknown) => {
    let done = false;
    act(() => {
      done = navigateTo('Open chat', [{ scope: 'chat.session', to }]);
    });
    return done;
  };
  const walk = (direction: 'back' | 'forward') => act(() => void (history = walkNavigationHistory(history, direction)));

  it('opens a chat chosen in the sidebar, and Back and Forward return to the previous chat and to it', () => {
    render(<Panel sessionIds={[3, 7]} />);
    expect(open({ chatId: 7 })).toBe(true);
    expect(shown()).toBe(7);
    walk('back');
    expect(shown()).toBe(3);
    walk('forward');
    expect(shown()).toBe(7);
  });

  it('a new chat is the value with no chat id; Back returns to the chat', () => {
    render(<Panel sessionIds={[3]} />);
    expect(open({ chatId: null })).toBe(true);
    expect(shown()).toBeNull();
    walk('back');
    expect(shown()).toBe(3);
  });

  it.each([
    ['a chat that is not among the sessions', { chatId: 9 }],
    ['a bare chat id', 7],
    ['a chat id that is not a positive integer', { chatId: 2.5 }],
  ])('refuses %s', (_name, to) => {
    render(<Panel sessionIds={[3, 7]} />);
    expect(open(to)).toBe(false);
    expect(shown()).toBe(3);
  });
});
