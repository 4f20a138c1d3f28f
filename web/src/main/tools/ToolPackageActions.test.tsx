import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider, langStorageKey, sidecarFetch, sidecarJson } from '../../desktopShell';
import { apiErrorFromBody } from '../../desktopShell/sidecarErrorEnvelope';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ToolPackageCard } from './ToolCards';
import { ToolPackageActions, type ToolPackageActionsProps } from './ToolPackageActions';
import { runToolAction, unavailableActionMessage } from './toolAction';
import { toolsKeys } from './toolsQueries';
import type { ToolJob, ToolPackage } from './toolsTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
}));
const json = vi.mocked(sidecarJson);
const fetchRaw = vi.mocked(sidecarFetch);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={client}>
    <LanguageProvider>{children}</LanguageProvider>
  </QueryClientProvider>
);

const job = (fields: Partial<ToolJob> = {}): ToolJob => ({
  jobId: 'job/1',
  packageId: 'scene',
  version: '2.0',
  state: 'downloading',
  completedBytes: 524288,
  totalBytes: 1048576,
  bytesPerSecond: 0,
  actions: ['pause', 'cancel'],
  ...fields,
});
const installed: ToolPackageActionsProps = {
  packageId: 'scene',
  version: '2.0',
  sizeBytes: 1610612736,
  installationId: 'inst 1',
  installationStatus: 'installed',
  downloadAvailable: true,
};
const renderActions = (props: ToolPackageActionsProps) => render(<ToolPackageActions {...props} />, { wrapper });
const button = (name: string) => screen.getByRole('button', { name });

beforeEach(() => {
  client = createQueryClient();
  json.mockReset();
  fetchRaw.mockReset();
});
afterEach(() => {
  cleanup();
  client.clear();
  localStorage.clear();
});

describe('the uninstall confirmation', () => {
  it('needs two presses, and Keep closes it without a request', async () => {
    fetchRaw.mockResolvedValue(new Response('{}'));
    renderActions(installed);
    fireEvent.click(button('Uninstall'));
    const dialog = screen.getByRole('alertdialog', { name: 'Confirm uninstall' });
    expect(dialog.textContent).toContain('Uninstalling frees about 1.5 GiB. You will need to download it again to use it.');
    expect(document.activeElement).toBe(button('Confirm uninstall'));
    fireEvent.click(button('Keep'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(fetchRaw).not.toHaveBeenCalled();

    fireEvent.click(button('Uninstall'));
    fireEvent.click(button('Confirm uninstall'));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(fetchRaw).toHaveBeenCalledWith('/tools/installations/inst%201', { method: 'DELETE' });
  });

  it('speaks Chinese and stays open with the error when the request fails', async () => {
    localStorage.setItem(langStorageKey, 'zh');
    fetchRaw.mockRejectedValue(apiErrorFromBody(409, { detail: { code: 'resource_in_use' } }));
    renderActions(installed);
    fireEvent.click(button('卸载'));
    expect(screen.getByRole('alertdialog', { name: '确认卸载' }).textContent).toContain('卸载此模型将释放约 1.5 GiB。以后使用时需要重新下载。');
    fireEvent.click(button('确认卸载'));
    expect(await screen.findByText('模型正在使用，请等待任务结束。')).toBeTruthy();
    expect(screen.getByRole('alertdialog')).toBeTruthy();
  });
});

describe('item actions', () => {
  it('maps actions to requests and refuses the ones that do not fit before any request', async () => {
    json.mockResolvedValue(job());
    await runToolAction('pause', { packageId: 'p', version: '1', job: job() });
    await runToolAction('verify', { packageId: 'p', version: '1', installationId: 'a/b' });
    await runToolAction('install', { packageId: 'p', version: '1' });
    expect(json.mock.calls.map(([path, options]) => [path, options?.method, options?.body])).toEqual([
      ['/tools/jobs/job%2F1/pause', 'POST', undefined],
      ['/tools/installations/a%2Fb/verify', 'POST', undefined],
      ['/tools/installations', 'POST', '{"packageId":"p","version":"1"}'],
    ]);
    for (const [action, target] of [
      ['explode', { packageId: 'p', version: '1', job: job(), installationId: 'i' }],
      ['remove', { packageId: 'p', version: '1' }],
      ['repair', { packageId: 'p', version: '1', job: job() }],
      ['resume', { packageId: 'p', version: '1', installationId: 'i' }],
    ] as const) {
      await expect(runToolAction(action, target)).rejects.toThrow(unavailableActionMessage);
    }
    expect(json).toHaveBeenCalledTimes(3);
    expect(fetchRaw).not.toHaveBeenCalled();
  });

  it('answers a job action the page does not know with the generic text and no request', async () => {
    renderActions({ ...installed, installationStatus: 'not_managed', job: job({ actions: ['defragment'] }) });
    fireEvent.click(button('defragment'));
    expect((await screen.findByRole('alert')).textContent).toBe('The operation did not complete. Refresh the status and try again.');
    expect(json).not.toHaveBeenCalled();
    expect(fetchRaw).not.toHaveBeenCalled();
  });

  it('puts the answered job at the end of the cached jobs and shows the job with its buttons', async () => {
    client.setQueryData(toolsKeys.jobs, { jobs: [job({ jobId: 'job/1' }), job({ jobId: 'other', packageId: 'x' })] });
    json.mockResolvedValue(job({ state: 'paused', actions: ['resume', 'cancel'] }));
    renderActions({ ...installed, installationId: undefined, installationStatus: 'not_managed', sizeBytes: 1048576, job: job({ bytesPerSecond: 262144 }) });
    const task = screen.getByRole('group', { name: 'Resource task' });
    expect(task.textContent).toContain('Downloading');
    expect(task.textContent).toContain('0.5 MiB / 1 MiB · 0.3 MiB/s');
    expect(screen.queryByRole('button', { name: 'Download model' })).toBeNull();
    fireEvent.click(button('Pause'));
    await waitFor(() => expect(json).toHaveBeenCalledWith('/tools/jobs/job%2F1/pause', { method: 'POST' }));
    await waitFor(() => expect(client.getQueryData<{ jobs: ToolJob[] }>(toolsKeys.jobs)?.jobs.map((item) => [item.jobId, item.state])).toEqual([
      ['other', 'downloading'],
      ['job/1', 'paused'],
    ]));
  });

  it.each([
    ['a job without a total', job({ totalBytes: 0, completedBytes: 0 }), '1'],
    ['a job with a total', job(), '1048576'],
  ])('draws the progress of %s', (_case, withJob, max) => {
    renderActions({ ...installed, installationStatus: 'not_managed', job: withJob });
    expect(screen.getByRole('progressbar', { name: 'Task progress' }).getAttribute('max')).toBe(max);
  });

  it.each([
    ['a failed job', job({ state: 'failed', errorCode: 'integrity_failed', actions: ['cancel', 'retry'] }), 'File verification failed. Retry the download or repair.'],
    ['a failed job with an unknown code', job({ state: 'failed', errorCode: 'exploded', actions: ['retry'] }), 'The operation did not complete. Refresh the status and try again.'],
  ])('shows the error line of %s', (_case, withJob, text) => {
    renderActions({ ...installed, installationStatus: 'not_managed', job: withJob });
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(button('Retry task')).toBeTruthy();
  });

  it('marks corrupt installations for repair and keeps Verify off while a job is open', () => {
    renderActions({ ...installed, installationStatus: 'corrupt', job: job({ state: 'paused', actions: ['resume', 'cancel'] }) });
    expect(screen.getByText('Files need repair')).toBeTruthy();
    expect((button('Verify') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Repair') as HTMLButtonElement).disabled).toBe(false);
    expect((button('Uninstall') as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows the stopping note while an action is carried out and keeps the item busy', () => {
    renderActions({ ...installed, job: job({ state: 'paused', requestedAction: 'cancel', actions: [] }) });
    expect(screen.getByText('Stopping the current operation…')).toBeTruthy();
    expect((button('Uninstall') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('the assessment on a card', () => {
  const item = (status: string, reasons: string[]): ToolPackage => ({
    packageId: 'scene',
    version: '2.0',
    name: 'Scene model',
    publisher: 'Lab',
    descriptionEn: 'Understands scenes.',
    descriptionZh: '理解画面。',
    capability: 'video_semantic',
    downloadBytes: 1073741824,
    downloadAvailable: false,
    installationStatus: 'not_managed',
    files: [{}, {}, {}],
    assessment: { status, reasons },
  });

  it.each([
    ['recommended', ['validated_acceleration'], 'Recommended', ['This computer meets the validated acceleration requirements.']],
    ['compatible_slow', ['cpu_available', 'odd'], 'Works, slower', ['CPU execution is available; processing may take longer.', 'Compatibility is not confirmed.']],
    ['insufficient', ['insufficient_memory'], 'Requirements not met', ['Memory is below the validated minimum.']],
    ['unknown', ['hardware_unknown'], null, []],
  ])('%s', (status, reasons, badge, lines) => {
    const { container } = render(<ToolPackageCard item={item(status, reasons)} />, { wrapper });
    expect(container.querySelector('.tools-badge')?.textContent ?? null).toBe(badge);
    expect([...container.querySelectorAll('.tools-reasons li')].map((line) => line.textContent)).toEqual(lines);
    expect(container.querySelector('.tools-facts')?.textContent).toBe('Model size1 GiBFiles3Version2.0');
    expect(screen.getByText('Download source pending')).toBeTruthy();
    expect((button('Download model') as HTMLButtonElement).disabled).toBe(true);
  });
});

// Keeps act() warnings of late query notifications out of the output.
afterEach(async () => {
  await act(async () => {});
});
