// The two actions that run at once: deploying the Bridge (with the folder dialog asked once when
// the sidecar finds no REAPER resource folder) and testing the AI provider (outdated answers dropped).
import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient, type AiTestAnswer, type AiTestBody } from '../../../design-shell';
import { ApiError, listenPageEvent, pageEvents } from '../../../desktopShell';
import type { PreferencesModel } from '../preferencesModel';
import { useAiConnectionTest } from './useAiConnectionTest';
import { useBridgeDeployment } from './useBridgeDeployment';

const host = vi.hoisted(() => ({
  deploys: [] as string[],
  deployAnswers: [] as Array<() => Promise<{ bridgeDir: string }>>,
  dialogs: [] as Array<() => Promise<string | string[] | null>>,
  dialogCalls: 0,
}));

vi.mock('../../../design-shell/settingsClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../design-shell/settingsClient')>()),
  deployBridge: (body: { bridgeDir: string }) => {
    host.deploys.push(body.bridgeDir);
    const next = host.deployAnswers.shift();
    return next ? next() : Promise.resolve({ bridgeDir: body.bridgeDir });
  },
}));

vi.mock('../../../design-shell/fileDialogs', () => ({
  openFileDialog: () => {
    host.dialogCalls += 1;
    const next = host.dialogs.shift();
    return next ? next() : Promise.resolve(null);
  },
}));

const notFound = () => Promise.reject(new ApiError({ message: 'REAPER not found', status: 404, code: 'reaper_resource_not_found' }));
const toasts: string[] = [];
let stopToasts = () => {};

beforeEach(() => {
  host.deploys = [];
  host.deployAnswers = [];
  host.dialogs = [];
  host.dialogCalls = 0;
  toasts.length = 0;
  stopToasts = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
});

afterEach(() => stopToasts());

function deployment(bridgeDir = '') {
  const client = createQueryClient();
  const adopted: string[] = [];
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const view = renderHook(({ dir }) => useBridgeDeployment(dir, () => {}, (next) => adopted.push(next), 'Choose REAPER resource path'), { wrapper, initialProps: { dir: bridgeDir } });
  return { view, adopted };
}

describe('bridge deployment', () => {
  it('asks for a folder once when no REAPER folder is found, then deploys there', async () => {
    host.deployAnswers.push(notFound);
    host.dialogs.push(() => Promise.resolve('/home/me/REAPER'));
    const { view, adopted } = deployment();
    await act(() => view.result.current.deploy());
    expect(host.deploys).toEqual(['', '/home/me/REAPER']);
    expect(host.dialogCalls).toBe(1);
    expect(adopted).toEqual(['/home/me/REAPER']);
    expect(view.result.current.error).toBeNull();
    expect(view.result.current.deploying).toBe(false);
    expect(toasts).toEqual([]);
  });

  it('ends quietly when that dialog is cancelled', async () => {
    host.deployAnswers.push(notFound);
    const { view, adopted } = deployment();
    await act(() => view.result.current.deploy());
    expect(host.deploys).toEqual(['']);
    expect(adopted).toEqual([]);
    expect(view.result.current.error).toBeNull();
    expect(toasts).toEqual([]);
  });

  it('shows the failure of the second attempt and never asks twice', async () => {
    host.deployAnswers.push(notFound, () => Promise.reject(new ApiError({ message: 'Folder is read-only', status: 422, code: 'invalid_bridge_dir' })));
    host.dialogs.push(() => Promise.resolve('/ro'));
    const { view, adopted } = deployment();
    await act(() => view.result.current.deploy());
    expect(host.dialogCalls).toBe(1);
    expect(view.result.current.error).toBe('Folder is read-only');
    expect(adopted).toEqual([]);
    expect(toasts).toEqual(['Folder is read-only']);
  });

  it('sends a folder chosen by hand and shows its failure without a dialog', async () => {
    host.dialogs.push(() => Promise.resolve('/chosen'));
    host.deployAnswers.push(notFound);
    const { view } = deployment();
    await act(() => view.result.current.browse());
    view.rerender({ dir: '/chosen' });
    await act(() => view.result.current.deploy());
    expect(host.deploys).toEqual(['/chosen']);
    expect(host.dialogCalls).toBe(1);
    expect(view.result.current.error).toBe('REAPER not found');
  });

  it('shows a failing folder dialog as the error', async () => {
    host.dialogs.push(() => Promise.reject(new Error('dialog unavailable')));
    const { view } = deployment();
    await act(() => view.result.current.browse());
    expect(view.result.current.error).toBe('dialog unavailable');
  });
});

const api = (fields: Partial<PreferencesModel['api']> = {}): PreferencesModel['api'] => ({
  provider: 'custom',
  apiBase: 'https://llm.example/v1',
  model: 'm',
  apiKey: '',
  streamResponse: true,
  showTokenUsage: true,
  ...fields,
});

function deferred() {
  let resolve: (answer: AiTestAnswer) => void = () => {};
  const promise = new Promise<AiTestAnswer>((done) => (resolve = done));
  return { promise, resolve };
}

describe('AI connection test', () => {
  it('fails at once without a base URL, sending nothing', async () => {
    const send = vi.fn();
    const { result } = renderHook(() => useAiConnectionTest(send));
    await act(() => result.current.run(api({ apiBase: '  ' })));
    expect(send).not.toHaveBeenCalled();
    expect(result.current.status).toBe('failed');
  });

  it.each([
    ['a typed key is sent trimmed', ' sk-1 ', { apiKey: 'sk-1' }],
    ['a cleared key is sent as null', null, { apiKey: null }],
    ['an empty field leaves the stored key to the sidecar', '', {}],
  ])('%s', async (_name, apiKey, expected) => {
    const bodies: AiTestBody[] = [];
    const { result } = renderHook(() => useAiConnectionTest((body) => (bodies.push(body), Promise.resolve({ ok: true }))));
    await act(() => result.current.run(api({ apiKey })));
    expect(bodies).toEqual([{ apiBase: 'https://llm.example/v1', model: 'm', verifyTools: true, ...expected }]);
    expect(result.current.status).toBe('ok');
    expect(result.current.toolStatus).toBe('unverified');
  });

  it('drops the answer of a test started before an edit', async () => {
    const pending = deferred();
    const { result } = renderHook(() => useAiConnectionTest(() => pending.promise));
    let running: Promise<void> = Promise.resolve();
    act(() => {
      running = result.current.run(api());
    });
    expect(result.current.status).toBe('testing');
    act(() => result.current.invalidate());
    await act(async () => {
      pending.resolve({ ok: true, toolCapability: { status: 'native_tools_verified' } });
      await running;
    });
    expect(result.current.status).toBe('idle');
    expect(result.current.toolStatus).toBeNull();
  });

  it('reads a refused or failed request as failed, without a tool status', async () => {
    const { result } = renderHook(() => useAiConnectionTest(() => Promise.reject(new Error('offline'))));
    await act(() => result.current.run(api()));
    expect(result.current.status).toBe('failed');
    expect(result.current.toolStatus).toBeNull();
  });
});
