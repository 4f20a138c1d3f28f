import { describe, expect, it, vi } from 'vitest';
import { ensureSidecarEndpoint, openSidecarSocket } from '../../desktopShell/sidecarApi';
import { openChatSocket } from './chatSessionsApi';

vi.mock('../../desktopShell/sidecarApi', () => ({
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
  ensureSidecarEndpoint: vi.fn(),
  openSidecarSocket: vi.fn(),
}));

describe('openChatSocket', () => {
  it('opens /ws/chat once the endpoint is known and hands on JSON frames only', async () => {
    const order: string[] = [];
    vi.mocked(ensureSidecarEndpoint).mockImplementation(async () => {
      order.push('endpoint');
      return { port: 1, token: 't' };
    });
    const socket = new EventTarget();
    vi.mocked(openSidecarSocket).mockImplementation((path) => {
      order.push(`open ${path}`);
      return socket as WebSocket;
    });
    const events: unknown[] = [];
    await expect(openChatSocket((event) => events.push(event))).resolves.toBe(socket);
    expect(order).toEqual(['endpoint', 'open /ws/chat']);

    for (const data of ['{"event":"status","payload":{"state":"thinking"}}', 'not json', '{"cut', '7', new ArrayBuffer(2), 'null']) {
      socket.dispatchEvent(new MessageEvent('message', { data }));
    }
    expect(events).toEqual([{ event: 'status', payload: { state: 'thinking' } }, 7, null]);
  });

  it('rejects with the discovery failure and opens nothing', async () => {
    vi.mocked(openSidecarSocket).mockClear();
    vi.mocked(ensureSidecarEndpoint).mockRejectedValueOnce(new Error('Timed out waiting for the Quillarby sidecar.'));
    await expect(openChatSocket(() => {})).rejects.toThrow('Timed out waiting for the Quillarby sidecar.');
    expect(openSidecarSocket).not.toHaveBeenCalled();
  });
});
