import { describe, expect, it } from 'vitest';
import { listenPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { showErrorToast } from './showErrorToast';

function collectToasts() {
  const messages: unknown[] = [];
  const stop = listenPageEvent(pageEvents.toast, ({ message }) => messages.push(message));
  return { messages, stop };
}

describe('showErrorToast', () => {
  it.each<[string, unknown, string]>([
    ['an error', new TypeError('bad input'), 'bad input'],
    ['a text', 'plain text', 'plain text'],
    ['a number', 42, '42'],
    ['null', null, 'null'],
    ['an object whose string form throws', { toString: () => { throw new Error('no'); } }, '[object Object]'],
  ])('takes the message of %s', (_name, value, expected) => {
    const toasts = collectToasts();
    expect(() => showErrorToast(value)).not.toThrow();
    toasts.stop();
    expect(toasts.messages).toEqual([expected]);
  });
});
