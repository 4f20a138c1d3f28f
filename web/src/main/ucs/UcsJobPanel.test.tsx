import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ApiError, LanguageProvider, listenPageEvent, pageEvents, sidecarJson } from '../../desktopShell';
import type { SoundDatabase, UcsJob } from '../soundLibrary/soundLibraryTypes';
import { ucsJobStorageKey } from '../soundLibrary/ucsJobQueries';
import { dismissedUcsJobsStorageKey } from './dismissedUcsJobs';
import { UcsJobPanel } from './UcsJobPanel';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const database: SoundDatabase = { id: 7, name: 'Doors', asset_count: 3, import_state: 'available', available_for_use: true, active_import_job_ids: [] } as SoundDatabase;

/** The sidecar as the panel sees it: jobs by id, the active one, and what a start answers. */
let jobs: Map<string, UcsJob>;
let activeId: string | null;
let startAnswer: () => Promise<{ job: UcsJob }>;
let client: QueryClient;

const running = (id: string, fields: Partial<UcsJob> = {}): UcsJob => ({ id, status: 'running', total: 4, processed: 1, classified: 1, skipped: 0, failed: 0, database_names: ['Doors'], database_ids: [7], ...fields });
const notFound = () => new ApiError({ message: 'UCS job not found.', status: 404, code: 'not_found' });

beforeEach(() => {
  client = createQueryClient();
  jobs = new Map();
  activeId = null;
  startAnswer = async () => ({ job: running('new-1', { status: 'queued', processed: 0, classified: 0 }) });
  request.mockReset();
  request.mockImplementation(async (path: string, init?: RequestInit) => {
    if (path === '/sound-library/ucs/jobs/active') return { job: activeId ? (jobs.get(activeId) ?? null) : null };
    if (path === '/sound-library/ucs/jobs' && init?.method === 'POST') {
      const answer = await startAnswer();
      jobs.set(String(answer.job.id), answer.job);
      return answer;
    }
    const control = /^\/sound-library\/ucs\/jobs\/([^/]+)\/(pause|resume|cancel)$/.exec(path);
    if (control) {
      const job = jobs.get(decodeURIComponent(control[1] ?? ''));
      if (!job) throw notFound();
      const status = { pause: 'pausing', resume: 'running', cancel: 'cancelled' }[control[2] as 'pause' | 'resume' | 'cancel'];
      const next = { ...job, status };
      jobs.set(String(job.id), next);
      return { job: next };
    }
    const one = /^\/sound-library\/ucs\/jobs\/([^/]+)$/.exec(path);
    if (one) {
      const job = jobs.get(decodeURIComponent(one[1] ?? ''));
      if (!job) throw notFound();
      return { job };
    }
    return {};
  });
});
afterEach(() => {
  cleanup();
  client.clear();
  localStorage.clear();
});

function mount(props: { database?: SoundDatabase | null; container?: HTMLElement | null; onClose?: () => void } = {}) {
  const onClose = props.onClose ?? vi.fn();
  const view = render(
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <UcsJobPanel database={props.database ?? null} collapsedContainer={props.container ?? null} onClose={onClose} />
      </LanguageProvider>
    </QueryClientProvider>,
  );
  return { ...view, onClose };
}

const panel = () => screen.queryByRole('region', { name: 'UCS classification job' });

describe('UcsJobPanel', () => {
  it('starts a local classification of the database, follows the new job and closes the dialog', async () => {
    const { onClose } = mount({ database });
    const start = await screen.findByRole('button', { name: 'Start classification' });
    await waitFor(() => expect((start as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(start);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(request).toHaveBeenCalledWith('/sound-library/ucs/jobs', expect.objectContaining({ method: 'POST', body: JSON.stringify({ databaseIds: [7], mode: 'local' }) }));
    expect(localStorage.getItem(ucsJobStorageKey)).toBe('new-1');
    expect(panel()?.textContent).toContain('AI · UCS · Doors');
  });

  it.each([
    ['a job already active', new ApiError({ message: 'A UCS job is already active.', status: 409, code: 'ucs_job_active' }), 'A UCS job is already active. Wait for it or cancel it first.'],
    ['hybrid without an AI provider', new ApiError({ message: 'Configure an LLM provider and model.', status: 400, code: 'llm_not_configured' }), 'Configure an AI provider and model in Settings, or use local mode.'],
    ['a backend without the API', new ApiError({ message: 'Not Found', status: 404, code: 'not_found' }), 'The current backend is missing the UCS classification API. Fully quit and restart the app, then try again.'],
  ])('keeps the dialog open with the text for %s, asks for the active job again and adds no toast', async (_case, error, text) => {
    startAnswer = async () => {
      throw error;
    };
    const toasts: string[] = [];
    const stopListening = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
    const { onClose } = mount({ database });
    fireEvent.click(await screen.findByRole('radio', { name: /Hybrid mode/ }));
    const start = screen.getByRole('button', { name: 'Start classification' }) as HTMLButtonElement;
    await waitFor(() => expect(start.disabled).toBe(false));
    fireEvent.click(start);
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(request.mock.calls.filter(([path]) => path === '/sound-library/ucs/jobs/active')).toHaveLength(2);
    expect(onClose).not.toHaveBeenCalled();
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    stopListening();
    expect(toasts).toEqual([]);
  });

  it('shows a failed pause or cancel in the panel only, in its own words', async () => {
    jobs.set('j-4', running('j-4'));
    activeId = 'j-4';
    const toasts: string[] = [];
    const stopListening = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
    mount();
    const pause = await screen.findByRole('button', { name: 'Pause' });
    jobs.delete('j-4');
    request.mockImplementationOnce(async () => {
      throw new ApiError({ message: 'Not Found', status: 404, code: 'not_found' });
    });
    fireEvent.click(pause);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('The current backend is missing the UCS classification API.'));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel job' }));
    await waitFor(() => expect(request.mock.calls.some(([path]) => path === '/sound-library/ucs/jobs/j-4/cancel')).toBe(true));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    stopListening();
    expect(toasts).toEqual([]);
  });

  it('brings a running job back after a reload from the stored id and puts its chip into the footer area', async () => {
    jobs.set('j-1', running('j-1'));
    localStorage.setItem(ucsJobStorageKey, 'j-1');
    const footer = document.createElement('div');
    document.body.append(footer);
    mount({ container: footer });
    await waitFor(() => expect(panel()?.textContent).toContain('Classifying · 1 / 4'));
    expect(footer.textContent).toContain('Classifying · 25%');
    fireEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    expect(panel()).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Show UCS classification progress' }));
    expect(panel()).not.toBeNull();
    footer.remove();
  });

  it('never shows a dismissed job again, even when the sidecar still reports it as active', async () => {
    jobs.set('j-2', running('j-2', { status: 'completed', processed: 4, classified: 3, skipped: 1 }));
    localStorage.setItem(ucsJobStorageKey, 'j-2');
    const first = mount();
    fireEvent.click(await screen.findByRole('button', { name: 'Dismiss' }));
    expect(panel()).toBeNull();
    expect(localStorage.getItem(ucsJobStorageKey)).toBeNull();
    expect(JSON.parse(localStorage.getItem(dismissedUcsJobsStorageKey) ?? '[]')).toEqual(['j-2']);
    first.unmount();

    // After a reload the sidecar names the same job as active (running again, say).
    jobs.set('j-2', running('j-2'));
    activeId = 'j-2';
    client.clear();
    mount();
    await waitFor(() => expect(request.mock.calls.filter(([path]) => path === '/sound-library/ucs/jobs/active').length).toBe(2));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(panel()).toBeNull();
  });

  it('follows an active job the sidecar reports, pauses, resumes and cancels it', async () => {
    jobs.set('j-3', running('j-3'));
    activeId = 'j-3';
    mount();
    const pause = await screen.findByRole('button', { name: 'Pause' });
    fireEvent.click(pause);
    await waitFor(() => expect(panel()?.textContent).toContain('Pausing after the current sound'));
    jobs.set('j-3', running('j-3', { status: 'paused' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Resume' }, { timeout: 3000 }));
    await waitFor(() => expect(panel()?.textContent).toContain('Classifying'));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel job' }));
    await waitFor(() => expect(panel()?.textContent).toContain('Cancelled; saved results kept'));
    expect(screen.getByRole('button', { name: 'Dismiss' })).toBeTruthy();
  });

  it('closes the start dialog with Escape and with Close, giving the focus back', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const onClose = vi.fn();
    const view = mount({ database, onClose });
    await screen.findByRole('dialog', { name: 'AI classify into UCS' });
    expect(document.activeElement).not.toBe(opener);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
    view.unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it('offers Dismiss for a followed job the sidecar no longer knows', async () => {
    localStorage.setItem(ucsJobStorageKey, 'gone-1');
    mount();
    expect(await screen.findByRole('button', { name: 'Dismiss' })).toBeTruthy();
    expect(panel()?.textContent).toContain('Restoring job…');
  });
});
