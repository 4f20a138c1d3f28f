import { beforeEach, describe, expect, it, vi } from 'vitest';
import { postPreferenceEvent } from '../chat/personalizationApi';
import { newClientEventId, recordPreferenceEvent } from './recordPreferenceEvent';

vi.mock('../chat/personalizationApi', () => ({ postPreferenceEvent: vi.fn() }));
const post = vi.mocked(postPreferenceEvent);

beforeEach(() => {
  post.mockReset().mockResolvedValue(undefined);
});

describe('preference events', () => {
  it('sends nothing for an event about no sound', () => {
    recordPreferenceEvent({ action: 'drag_adopt', assetIds: [] });
    expect(post).not.toHaveBeenCalled();
  });

  it('sends the client event id first, then the fields of the event', () => {
    recordPreferenceEvent({ action: 'selection_drag', assetIds: [4], query: 'rain', previewedAboveIds: [2] });
    const [sent] = post.mock.calls[0] ?? [];
    expect(Object.keys(sent ?? {})).toEqual(['clientEventId', 'action', 'assetIds', 'query', 'previewedAboveIds']);
    expect(sent).toMatchObject({ action: 'selection_drag', assetIds: [4], query: 'rain', previewedAboveIds: [2] });
  });

  it('ignores a failing post', async () => {
    post.mockRejectedValue(new Error('offline'));
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    recordPreferenceEvent({ action: 'drag_adopt', assetIds: [1] });
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it('makes base-36 ids where random UUIDs are missing', () => {
    const randomUUID = vi.spyOn(globalThis.crypto, 'randomUUID').mockImplementation(() => {
      throw new Error('insecure context');
    });
    expect(newClientEventId()).toMatch(/^[0-9a-z]+-[0-9a-z]{8}$/);
    randomUUID.mockRestore();
    expect(newClientEventId()).toMatch(/^[0-9a-f-]{36}$/);
  });
});
