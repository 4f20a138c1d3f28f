import { afterEach, describe, expect, it } from 'vitest';
import { makeChatPageOriginId, newClientTurnId, type IdSources } from './chatIds';
import { chatLocale, emitChatOutputState } from './chatOutputState';

const noUuid: IdSources = { randomUuid: () => null, now: () => 1734400000000, random: () => 0.5 };

describe('ids made on the page', () => {
  it('uses a UUID where there is one', () => {
    const withUuid = { ...noUuid, randomUuid: () => '3f0c8a6e-0000-4000-8000-000000000000' };
    expect(newClientTurnId(withUuid)).toBe('3f0c8a6e-0000-4000-8000-000000000000');
    expect(makeChatPageOriginId(withUuid)).toBe('3f0c8a6e-0000-4000-8000-000000000000');
  });

  it('falls back to the time and random digits', () => {
    expect(newClientTurnId(noUuid)).toBe('turn-1734400000000-i');
    expect(makeChatPageOriginId(noUuid)).toBe('1734400000000-0.5');
  });

  it('draws a fresh turn id each time on this platform', () => {
    expect(newClientTurnId()).not.toBe(newClientTurnId());
  });
});

describe('chat output state', () => {
  const seen: unknown[] = [];
  const listener = (event: Event) => seen.push((event as CustomEvent).detail);
  window.addEventListener('quillarby:chat-output-state', listener);
  afterEach(() => {
    seen.length = 0;
  });

  it.each([
    [4, true, [{ chatId: 4, active: true }]],
    [0, true, []],
    [-1, false, []],
    [Number.NaN, true, []],
  ])('chat %d, active %s', (chatId, active, expected) => {
    emitChatOutputState(chatId, active);
    expect(seen).toEqual(expected);
  });

  it('sends turns in the locale of the language', () => {
    expect([chatLocale('zh'), chatLocale('en'), chatLocale('fr')]).toEqual(['zh-CN', 'en-US', 'en-US']);
  });
});
