// @vitest-environment node
// Two copies of the module stand for two windows: each has its own window object and origin id,
// and they share the process's broadcast channels as windows of one application do.
import { afterEach, describe, expect, it, vi } from 'vitest';

type DeletionModule = typeof import('./chatSessionDeletion');
type Window = { target: EventTarget; module: DeletionModule; ids: unknown[]; stop: () => void };

const globals = globalThis as unknown as { window?: EventTarget };
const opened: Window[] = [];

/** Runs `work` with `target` as the page's window. */
function inWindow<T>(target: EventTarget, work: () => T): T {
  const previous = globals.window;
  globals.window = target;
  try {
    return work();
  } finally {
    globals.window = previous;
  }
}

async function openWindow(): Promise<Window> {
  vi.resetModules();
  const module = await import('./chatSessionDeletion');
  const target = new EventTarget();
  const ids: unknown[] = [];
  const stop = inWindow(target, () => module.subscribeChatSessionDeleted((id) => ids.push(id)));
  const window = { target, module, ids, stop };
  opened.push(window);
  return window;
}

/** Lets broadcast messages arrive. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

afterEach(() => {
  for (const window of opened.splice(0)) inWindow(window.target, window.stop);
  delete globals.window;
});

describe('chat session deletion across windows', () => {
  it('reaches the deleting window once by its window event and every other window by the broadcast', async () => {
    const deleting = await openWindow();
    const other = await openWindow();
    inWindow(deleting.target, () => deleting.module.notifyChatSessionDeleted(7));
    await settle();
    expect(deleting.ids).toEqual([7]);
    expect(other.ids).toEqual([7]);
  });

  it.each<[unknown, number | null]>([
    [0, null],
    [-3, null],
    [2.5, null],
    ['abc', null],
    ['', null],
    [true, null],
    ['7', 7],
    [12, 12],
  ])('a broadcast chat id %j reaches the subscriber as %j', async (chatId, expected) => {
    const listener = await openWindow();
    const channel = new BroadcastChannel('quillarby:chat-sessions');
    channel.postMessage({ type: 'deleted', chatId, origin: 'another-window' });
    channel.close();
    await settle();
    expect(listener.ids).toEqual(expected === null ? [] : [expected]);
  });

  it('ignores channel messages of another type and window events with unfit ids', async () => {
    const listener = await openWindow();
    const channel = new BroadcastChannel('quillarby:chat-sessions');
    channel.postMessage({ type: 'renamed', chatId: 4, origin: 'another-window' });
    channel.close();
    inWindow(listener.target, () => {
      listener.target.dispatchEvent(new CustomEvent('quillarby:chat-session-deleted', { detail: { chatId: 0 } }));
      listener.target.dispatchEvent(new CustomEvent('quillarby:chat-session-deleted', { detail: { chatId: '9' } }));
    });
    await settle();
    expect(listener.ids).toEqual([9]);
  });

  it('stops both listeners on unsubscribe', async () => {
    const listener = await openWindow();
    const sender = await openWindow();
    inWindow(listener.target, listener.stop);
    inWindow(sender.target, () => sender.module.notifyChatSessionDeleted(3));
    inWindow(listener.target, () => listener.target.dispatchEvent(new CustomEvent('quillarby:chat-session-deleted', { detail: { chatId: 3 } })));
    await settle();
    expect(listener.ids).toEqual([]);
  });
});
