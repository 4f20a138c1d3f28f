import { QueryClientProvider, useQuery } from '@tanstack/react-query';
import { act, cleanup, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../desktopShell';
import { useCommandHandler } from './commands/CommandProvider';
import { PreferencesCommandProvider } from './commands/PreferencesCommandProvider';
import { createQueryClient } from './createQueryClient';
import { deployBridge, fetchAiHealth, fetchAudioDevices, fetchPreferences, savePreferences, testAiSettings, type SavePreferencesBody, type UserPreferences } from './settingsClient';
import { useAudioDevices, useDeployBridge, usePreferences, useSavePreferences } from './settingsHooks';

vi.mock('../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const saveBody: SavePreferencesBody = {
  api: { apiBase: 'https://llm.example/v1', model: 'm', streamResponse: true, showTokenUsage: false },
  bridge: { bridgeDir: '' },
  plugins: { instrumentTarget: 'if-needed', hideOfflineHardware: true },
  audio: { sampleRate: 48000, inputDevice: '', outputDevice: '' },
  pet: { memory: { nickname: '', vxCallName: '', relationship: '', preferences: '' } },
  shortcuts: { version: 1, overrides: { 'sounds.preview.playPause': ['KeyP'] } },
};

const jsonRequest = (method: string, body: unknown) => ({ method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

beforeEach(() => {
  request.mockReset();
});
afterEach(() => cleanup());

describe('settings client', () => {
  it.each<[string, () => Promise<unknown>, string, unknown]>([
    ['fetchPreferences', () => fetchPreferences(), '/settings/preferences', undefined],
    ['savePreferences', () => savePreferences(saveBody), '/settings/preferences', jsonRequest('PUT', saveBody)],
    ['fetchAudioDevices', () => fetchAudioDevices(), '/settings/audio-devices', undefined],
    ['deployBridge', () => deployBridge({ bridgeDir: '/r', extra: 1 } as { bridgeDir: string }), '/settings/bridge/deploy', jsonRequest('POST', { bridgeDir: '/r' })],
    [
      'testAiSettings with a key',
      () => testAiSettings({ apiBase: 'b', model: 'm', verifyTools: true, apiKey: 'k' }),
      '/settings/ai/test',
      jsonRequest('POST', { apiBase: 'b', model: 'm', verifyTools: true, apiKey: 'k' }),
    ],
    [
      'testAiSettings clearing the key',
      () => testAiSettings({ apiBase: 'b', model: 'm', verifyTools: true, apiKey: null }),
      '/settings/ai/test',
      jsonRequest('POST', { apiBase: 'b', model: 'm', verifyTools: true, apiKey: null }),
    ],
    [
      'testAiSettings with the stored key',
      () => testAiSettings({ apiBase: 'b', model: 'm', verifyTools: true }),
      '/settings/ai/test',
      jsonRequest('POST', { apiBase: 'b', model: 'm', verifyTools: true }),
    ],
    ['fetchAiHealth', () => fetchAiHealth(), '/settings/ai/health', undefined],
  ])('%s', async (_name, call, path, options) => {
    request.mockResolvedValue({ ok: true });
    await expect(call()).resolves.toEqual({ ok: true });
    expect(request).toHaveBeenCalledTimes(1);
    expect(request.mock.calls[0]).toEqual(options === undefined ? [path] : [path, options]);
  });

  it('passes the transport errors through unchanged', async () => {
    const failure = Object.assign(new Error('bad'), { name: 'ApiError', code: 'reaper_resource_not_found' });
    request.mockRejectedValue(failure);
    await expect(deployBridge({ bridgeDir: '' })).rejects.toBe(failure);
  });
});

function withClient() {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { client, wrapper };
}

const preferences = (overrides?: Record<string, string[]>): UserPreferences => ({
  api: {},
  bridge: {},
  audio: {},
  ...(overrides ? { shortcuts: { version: 1, overrides } } : {}),
});

describe('settings hooks', () => {
  it('a successful save reloads the preferences and chat settings and announces the change', async () => {
    const { client, wrapper } = withClient();
    let stored = preferences();
    request.mockImplementation(async (path, options) => {
      if (options?.method === 'PUT') stored = preferences(JSON.parse(String(options.body)).shortcuts.overrides);
      return path === '/settings/preferences' ? stored : {};
    });
    const chatQuery = vi.fn(async () => 'chat');
    const { result } = renderHook(
      () => ({ prefs: usePreferences(), save: useSavePreferences(), chat: usePreferencesChat(chatQuery) }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.prefs.data).toEqual(preferences()));
    await waitFor(() => expect(chatQuery).toHaveBeenCalledTimes(1));
    const announced = vi.fn();
    window.addEventListener('quillarby:api-settings-changed', announced);
    await act(() => result.current.save.mutateAsync(saveBody));
    window.removeEventListener('quillarby:api-settings-changed', announced);
    expect(result.current.prefs.data?.shortcuts?.overrides).toEqual({ 'sounds.preview.playPause': ['KeyP'] });
    expect(chatQuery).toHaveBeenCalledTimes(2);
    expect(announced).toHaveBeenCalledTimes(1);
    expect(announced.mock.calls[0]?.[0]).not.toBeInstanceOf(CustomEvent);
    expect(client.getQueryState(['settings', 'preferences'])?.dataUpdateCount).toBe(2);
  });

  it('announces the change only after both caches were invalidated', async () => {
    const { client, wrapper } = withClient();
    request.mockImplementation(async (path) => (path === '/settings/preferences' ? preferences() : {}));
    const steps: string[] = [];
    const invalidate = client.invalidateQueries.bind(client);
    vi.spyOn(client, 'invalidateQueries').mockImplementation(async (filters, options) => {
      await invalidate(filters, options);
      steps.push(`invalidated ${JSON.stringify(filters?.queryKey)}`);
    });
    const announced = () => steps.push('announced');
    window.addEventListener('quillarby:api-settings-changed', announced);
    const { result } = renderHook(() => useSavePreferences(), { wrapper });
    await act(() => result.current.mutateAsync(saveBody));
    window.removeEventListener('quillarby:api-settings-changed', announced);
    expect(steps).toHaveLength(3);
    expect(steps.slice(0, 2).sort()).toEqual(['invalidated ["chat","settings"]', 'invalidated ["settings","preferences"]']);
    expect(steps[2]).toBe('announced');
  });

  it('a failed save announces nothing and toasts once', async () => {
    const { wrapper } = withClient();
    request.mockRejectedValue(new Error('HTTP 422'));
    const toasts: string[] = [];
    const onToast = (event: Event) => toasts.push((event as CustomEvent<{ message: string }>).detail.message);
    const announced = vi.fn();
    window.addEventListener('quillarby:toast', onToast);
    window.addEventListener('quillarby:api-settings-changed', announced);
    const { result } = renderHook(() => useSavePreferences(), { wrapper });
    await act(async () => {
      await result.current.mutateAsync(saveBody).catch(() => {});
    });
    window.removeEventListener('quillarby:toast', onToast);
    window.removeEventListener('quillarby:api-settings-changed', announced);
    expect(toasts).toEqual(['HTTP 422']);
    expect(announced).not.toHaveBeenCalled();
  });

  it('asks for audio devices only when enabled, and a deploy reloads the preferences', async () => {
    const { wrapper } = withClient();
    request.mockImplementation(async (path) => (path === '/settings/bridge/deploy' ? { bridgeDir: '/reaper' } : path === '/settings/preferences' ? preferences() : { inputs: [], outputs: [], sampleRates: [48000], defaultLabel: 'System Default' }));
    let enabled = false;
    const { result, rerender } = renderHook(() => ({ devices: useAudioDevices(enabled), prefs: usePreferences(), deploy: useDeployBridge() }), { wrapper });
    await waitFor(() => expect(result.current.prefs.isSuccess).toBe(true));
    expect(request.mock.calls.map(([path]) => path)).toEqual(['/settings/preferences']);
    enabled = true;
    rerender();
    await waitFor(() => expect(result.current.devices.data?.sampleRates).toEqual([48000]));
    await act(() => result.current.deploy.mutateAsync({ bridgeDir: '' }));
    expect(request.mock.calls.map(([path]) => path)).toEqual(['/settings/preferences', '/settings/audio-devices', '/settings/bridge/deploy', '/settings/preferences']);
  });
});

/** A stand-in for the chat module's settings query, which a save also invalidates. */
function usePreferencesChat(queryFn: () => Promise<string>) {
  return useQuery({ queryKey: ['chat', 'settings'], queryFn });
}

describe('PreferencesCommandProvider', () => {
  it('feeds the stored overrides to dispatch, and a save brings new ones without a reload', async () => {
    const { wrapper: Client } = withClient();
    let stored = preferences({ 'sounds.preview.playPause': ['KeyP'] });
    request.mockImplementation(async (path, options) => {
      if (options?.method === 'PUT') stored = preferences(JSON.parse(String(options.body)).shortcuts.overrides);
      return path === '/settings/preferences' ? stored : {};
    });
    const ran: string[] = [];
    let save: ((body: SavePreferencesBody) => Promise<unknown>) | undefined;
    function Player() {
      useCommandHandler('sounds.preview.playPause', { run: () => void ran.push('play') });
      save = useSavePreferences().mutateAsync;
      return <div id="plain" />;
    }
    render(
      <Client>
        <PreferencesCommandProvider activeModule="sound_library" preferencesOpen={false}>
          <Player />
        </PreferencesCommandProvider>
      </Client>,
    );
    const press = (code: string) => document.getElementById('plain')?.dispatchEvent(new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true }));
    await waitFor(() => {
      press('KeyP');
      expect(ran.length).toBeGreaterThan(0);
    });
    ran.length = 0;
    press('Space');
    await act(async () => {
      await save?.({ ...saveBody, shortcuts: { version: 1, overrides: { 'sounds.preview.playPause': ['KeyO'] } } });
    });
    press('KeyP');
    press('KeyO');
    await act(async () => {
      await Promise.resolve();
    });
    expect(ran).toEqual(['play']);
  });
});
