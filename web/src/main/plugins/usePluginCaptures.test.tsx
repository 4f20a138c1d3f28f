import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell';
import { pluginRecord } from './pluginRecord.testkit';
import type { PluginCaptureJob, PluginLibrary } from './pluginTypes';
import { usePluginCaptures } from './usePluginCaptures';
import { usePluginCatalogue } from './usePluginCatalogue';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const reason = 'No plug-in folders are configured (QUILLARBY_PLUGIN_DIRS).';
const doneJob: PluginCaptureJob = { id: 'capture-1', status: 'completed', completed: 0, total: 0, items: [] };

function setup() {
  const onChanged = () => undefined;
  const showToast = () => undefined;
  return renderHook(() => {
    const catalogue = usePluginCatalogue(false, onChanged);
    return { catalogue, captures: usePluginCaptures(false, catalogue, 'en', showToast) };
  });
}

beforeEach(() => {
  sessionStorage.clear();
  localStorage.clear();
  request.mockReset();
});
afterEach(cleanup);

describe('capture missing', () => {
  it.each([
    ['nothing left to capture', { plugins: [pluginRecord('a')], bridgeReady: true }, true, 'No plugins found to capture'],
    ['nothing left, and the scan says why it listed nothing', { plugins: [pluginRecord('a')], bridgeReady: true, scan: { status: 'unavailable', reason } }, true, reason],
    ['only failed and skipped builds', { plugins: [pluginRecord('a', { captureStatus: 'failed' }), pluginRecord('b', { captureStatus: 'skipped' })], bridgeReady: true }, false, 'No plugins found to capture'],
    ['no builds, and the scan says why', { plugins: [], bridgeReady: true, scan: { status: 'unavailable', reason } }, false, reason],
  ] as Array<[string, PluginLibrary, boolean, string]>)('%s: the notice line says so', async (_, scanned, asksToCapture, notice) => {
    request.mockImplementation((path: string, init?: RequestInit) => {
      if (path === '/plugins/scan') return Promise.resolve(scanned);
      if (path === '/plugins/captures' && init?.method === 'POST') return Promise.resolve(doneJob);
      if (path === '/plugins') return Promise.resolve(scanned);
      return Promise.reject(new Error(`unexpected ${path}`));
    });
    const hook = setup();
    await act(() => hook.result.current.captures.captureMissing());
    expect(request.mock.calls.some(([path, init]) => path === '/plugins/captures' && init?.method === 'POST')).toBe(asksToCapture);
    expect(hook.result.current.catalogue.notice).toBe(notice);
    expect(hook.result.current.captures.capture.job).toBeNull();
  });
});
