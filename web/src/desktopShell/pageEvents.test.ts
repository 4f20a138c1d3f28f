import { afterEach, describe, expect, it, vi } from 'vitest';
import { crossWindowMessage, crossWindowRequests, emitPageEvent, listenPageChannel, listenPageEvent, pageChannels, pageEvents, postToPageChannel } from './pageEvents';

const stops: Array<() => void> = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  vi.unstubAllGlobals();
});

describe('page events', () => {
  it('sends a payload as the detail of a custom event and a payload-less event as a plain one', () => {
    const seen: Array<[string, boolean, unknown]> = [];
    const record = (event: Event) => seen.push([event.type, event instanceof CustomEvent, event instanceof CustomEvent ? event.detail : undefined]);
    window.addEventListener('quillarby:open-playlist', record);
    window.addEventListener('quillarby:api-settings-changed', record);
    emitPageEvent(pageEvents.openPlaylist, { playlistId: 12, name: 'Whooshes' });
    emitPageEvent(pageEvents.apiSettingsChanged);
    window.removeEventListener('quillarby:open-playlist', record);
    window.removeEventListener('quillarby:api-settings-changed', record);
    expect(seen).toEqual([
      ['quillarby:open-playlist', true, { playlistId: 12, name: 'Whooshes' }],
      ['quillarby:api-settings-changed', false, undefined],
    ]);
  });

  it.each([
    ['an object', { message: 'saved' }, { message: 'saved' }],
    ['no detail', undefined, {}],
    ['null', null, {}],
    ['a text', 'saved', {}],
    ['an array', ['saved'], {}],
  ])('hands a listener the fields of %s', (_name, detail, expected) => {
    const received: unknown[] = [];
    stops.push(listenPageEvent(pageEvents.toast, (payload) => received.push(payload)));
    window.dispatchEvent(detail === undefined ? new Event('quillarby:toast') : new CustomEvent('quillarby:toast', { detail }));
    expect(received).toEqual([expected]);
  });

  it('stops listening when the returned function is called', () => {
    const handler = vi.fn();
    listenPageEvent(pageEvents.navigateBack, handler)();
    emitPageEvent(pageEvents.navigateBack);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe('broadcast channels', () => {
  it('delivers a posted message to a listener in another window, as fields', async () => {
    const received: unknown[] = [];
    stops.push(listenPageChannel(pageChannels.appearance, (message) => received.push(message)));
    postToPageChannel(pageChannels.appearance, { theme: 'light' });
    const raw = new BroadcastChannel('quillarby:appearance');
    raw.postMessage('not an object');
    raw.close();
    await vi.waitFor(() => expect(received).toEqual([{ theme: 'light' }, {}]));
  });

  it('does nothing where broadcast channels are missing', () => {
    vi.stubGlobal('BroadcastChannel', undefined);
    expect(() => postToPageChannel(pageChannels.appearance, { theme: 'dark' })).not.toThrow();
    expect(() => listenPageChannel(pageChannels.appearance, () => {})()).not.toThrow();
  });
});

describe('cross-window requests', () => {
  it('carry their name as the message type beside the payload', () => {
    expect(crossWindowMessage(crossWindowRequests.addToChat, { chatId: 3 })).toEqual({ type: 'quillarby:add-to-chat', chatId: 3 });
    expect(crossWindowMessage(crossWindowRequests.openTools, {})).toEqual({ type: 'quillarby:open-tools' });
  });
});
