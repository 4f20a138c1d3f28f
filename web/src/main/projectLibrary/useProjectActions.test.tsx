import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, listenPageEvent, pageEvents, sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import type { DawTransfer } from '../../design-shell/transfer';
import { toProjectEntry } from './projectEntry';
import type { ProjectEntry, ProjectRecord } from './projectLibraryTypes';
import { exportPollTries, useProjectActions } from './useProjectActions';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const project = toProjectEntry({ path: '/p/a.rpp', root: '/p', preview_status: 'None' });
const ready: ProjectRecord = { path: '/p/a.rpp', preview_audio_path: '/p/a.preview.wav', preview_status: 'Ready', preview_exported_at: 't2' };

function mount(transfer: Partial<DawTransfer> = {}) {
  const toast = vi.fn();
  const replaced: ProjectEntry[] = [];
  const waits: number[] = [];
  const selectedRef = { current: project as ProjectEntry | null };
  const { result } = renderHook(
    () =>
      useProjectActions({
        lang: 'en',
        toast,
        selectedRef,
        replaceSelected: (entry) => replaced.push(entry),
        transfer: { phase: 'idle', dragToExternalApp: vi.fn(), spotToReaper: vi.fn(), ...transfer },
        wait: async (ms) => {
          waits.push(ms);
        },
      }),
    { wrapper },
  );
  return { result, toast, replaced, waits };
}

beforeEach(() => {
  client = createQueryClient();
  request.mockReset();
});
afterEach(() => {
  cleanup();
  client.clear();
});

const detailCalls = () => request.mock.calls.filter(([path]) => String(path).startsWith('/project-library/projects/detail'));

describe('export preview', () => {
  it('reloads at once when the answer already has the audio', async () => {
    request.mockResolvedValue({ project: ready });
    const { result, toast, replaced } = mount();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    await act(() => result.current.exportPreview(project));
    expect(toast).toHaveBeenCalledWith('Project preview exported.');
    expect(detailCalls()).toHaveLength(0);
    expect(replaced.at(-1)?.previewAudioPath).toBe('/p/a.preview.wav');
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['project-library', 'projects'] });
  });

  it('polls the detail until the preview shows, ignoring failed tries', async () => {
    let tries = 0;
    request.mockImplementation(async (path: string) => {
      if (path === '/project-library/projects/preview/export') return { project: { path: '/p/a.rpp', preview_status: 'Exporting' } };
      tries += 1;
      if (tries === 1) throw new ApiError({ status: 500, code: 'internal', message: 'boom' });
      return { project: tries < 3 ? { path: '/p/a.rpp' } : ready };
    });
    const { result, toast, waits } = mount();
    await act(() => result.current.exportPreview(project));
    expect(toast.mock.calls.map(([text]) => text)).toEqual(['Preview exported. Loading…', 'Project preview loaded.']);
    expect(waits).toEqual([400, 500, 500]);
    expect(detailCalls()[0]?.[0]).toBe('/project-library/projects/detail?path=%2Fp%2Fa.rpp&root=%2Fp');
  });

  it('gives up after 20 tries with the "not visible yet" text', async () => {
    request.mockImplementation(async (path: string) => (path.includes('export') ? {} : { project: { path: '/p/a.rpp' } }));
    const { result, toast } = mount();
    await act(() => result.current.exportPreview(project));
    expect(detailCalls()).toHaveLength(exportPollTries);
    expect(toast).toHaveBeenLastCalledWith('Preview export finished, but the preview file is not visible yet. Refresh shortly.');
  });

  it('shows the worded failure only, and does not poll', async () => {
    request.mockRejectedValue(new ApiError({ status: 503, code: 'bridge_unavailable', message: 'No REAPER time selection.' }));
    const pageToasts: unknown[] = [];
    const stop = listenPageEvent(pageEvents.toast, ({ message }) => pageToasts.push(message));
    const { result, toast } = mount();
    await act(() => result.current.exportPreview(project));
    await act(() => result.current.open(project));
    stop();
    expect(toast.mock.calls.map(([text]) => text)).toEqual(['No REAPER time selection.', 'No REAPER time selection.']);
    // No second, raw toast from the query client's default.
    expect(pageToasts).toEqual([]);
    expect(detailCalls()).toHaveLength(0);
  });
});

describe('load to tab and transfers', () => {
  it('asks for a range first and sends nothing without a selection', async () => {
    const { result, toast } = mount();
    await act(() => result.current.loadToTab(project, null));
    expect(toast).toHaveBeenCalledWith('Select a waveform range first.');
    expect(request).not.toHaveBeenCalled();
    request.mockResolvedValue({});
    await act(() => result.current.loadToTab(project, { audioStart: 1, audioEnd: 2 }));
    expect(JSON.parse(String(request.mock.calls[0]?.[1]?.body))).toEqual({ path: '/p/a.rpp', audioStart: 1, audioEnd: 2, preRoll: 0 });
    expect(toast).toHaveBeenLastCalledWith('Selection loaded into a new REAPER tab.');
  });

  it.each([
    [true, { clip: { duration: 0.904 } }, 'Spotted the 0.90s selection to REAPER.'],
    [false, { clip: {} }, 'Spotted the full project preview audio to REAPER.'],
  ])('spot with a selection %s', async (hasSelection, answer, text) => {
    const { result, toast } = mount({ spotToReaper: vi.fn().mockResolvedValue(answer) });
    await act(() => result.current.transferSelection('spot', { projectPath: '/p/a.rpp', startSeconds: 0, endSeconds: 3 }, hasSelection));
    expect(toast).toHaveBeenCalledWith(text);
  });

  it('sends nothing while another transfer runs or without a request', async () => {
    const spotToReaper = vi.fn();
    const { result } = mount({ phase: 'spotting', spotToReaper });
    await act(() => result.current.transferSelection('spot', { projectPath: '/p/a.rpp', startSeconds: 0, endSeconds: 3 }, false));
    await act(() => result.current.transferSelection('spot', null, false));
    expect(spotToReaper).not.toHaveBeenCalled();
  });
});
