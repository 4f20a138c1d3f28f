import { afterEach, describe, expect, it } from 'vitest';
import { chatHostStorageKey, readChatHost, reaperHostId, writeChatHost } from './chatHost';

describe('chat host storage', () => {
  afterEach(() => localStorage.clear());

  it.each([['com.audiokinetic.wwise'], [''], ['null'], [reaperHostId]])('reads a stored %j as REAPER', (stored) => {
    localStorage.setItem(chatHostStorageKey('main'), stored);
    expect(readChatHost('main')).toBe(reaperHostId);
  });

  it('reads REAPER with nothing stored, per pane', () => {
    writeChatHost('quick', reaperHostId);
    expect(localStorage.getItem(chatHostStorageKey('quick'))).toBe(reaperHostId);
    expect(readChatHost('main')).toBe(reaperHostId);
  });
});
