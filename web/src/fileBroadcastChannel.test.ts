import { once } from 'node:events';
import { Worker } from 'node:worker_threads';
import { afterEach, describe, expect, it, vi } from 'vitest';

const opened: BroadcastChannel[] = [];
const channel = (name: string) => {
  const made = new BroadcastChannel(name);
  opened.push(made);
  return made;
};

afterEach(() => opened.splice(0).forEach((made) => made.close()));

describe('broadcast channels in unit tests', () => {
  it('carry messages between channels of one file under their own name', async () => {
    const heard: unknown[] = [];
    const listener = channel('quillarby:updates-ui');
    listener.onmessage = (event: MessageEvent<unknown>) => heard.push(event.data);
    channel('quillarby:appearance').postMessage({ theme: 'light' });
    channel('quillarby:updates-ui').postMessage({ type: 'request' });
    await vi.waitFor(() => expect(heard).toEqual([{ type: 'request' }]));
    expect(listener.name).toBe('quillarby:updates-ui');
  });

  it('do not hear what a test file in another worker thread posts on the same name', async () => {
    const heard: unknown[] = [];
    channel('quillarby:updates-ui').onmessage = (event: MessageEvent<unknown>) => heard.push(event.data);
    const otherFile = new Worker(
      `const { BroadcastChannel } = require('node:worker_threads');
       const channel = new BroadcastChannel('quillarby:updates-ui');
       channel.postMessage({ type: 'status', value: { phase: 'checking' } });
       channel.close();`,
      { eval: true },
    );
    await once(otherFile, 'exit');
    // Had the other thread's message reached this file, it would stand before this one in the queue.
    channel('quillarby:updates-ui').postMessage({ type: 'status', value: { phase: 'current', version: '0.1.7.02b' } });
    await vi.waitFor(() => expect(heard).toHaveLength(1));
    expect(heard).toEqual([{ type: 'status', value: { phase: 'current', version: '0.1.7.02b' } }]);
  });
});
