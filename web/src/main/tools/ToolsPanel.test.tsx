import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, LanguageProvider, sidecarJson } from '../../desktopShell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ToolsPanel } from './ToolsPanel';
import type { ToolCatalog, ToolInstallation, ToolJob } from './toolsTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={client}>
    <LanguageProvider>{children}</LanguageProvider>
  </QueryClientProvider>
);

const catalog: ToolCatalog = {
  refreshAvailable: false,
  packages: [
    {
      packageId: 'scene',
      version: '2.0',
      name: 'Scene model',
      publisher: 'Lab',
      descriptionEn: 'Understands scenes.',
      descriptionZh: '理解画面。',
      capability: 'video_semantic',
      downloadBytes: 1048576,
      downloadAvailable: true,
      installationStatus: 'installed',
      installationId: 'i-scene',
      files: [{}],
      assessment: { status: 'recommended', reasons: [] },
    },
  ],
};
const installations: ToolInstallation[] = [
  { installationId: 'i-scene', packageId: 'scene', version: '2.0', status: 'installed', sizeBytes: 1048576 },
  { installationId: 'i-old', packageId: 'scene', version: '1.0', status: 'corrupt', sizeBytes: 524288 },
];
const jobs: ToolJob[] = [
  { jobId: 'j-gone', packageId: 'retired', version: '0.1', state: 'paused', completedBytes: 0, totalBytes: 0, bytesPerSecond: 0, actions: ['resume', 'cancel'] },
  { jobId: 'j-done', packageId: 'retired', version: '0.2', state: 'completed', completedBytes: 5, totalBytes: 5, bytesPerSecond: 0, actions: [] },
];

let failJobs: boolean;
beforeEach(() => {
  client = createQueryClient();
  failJobs = false;
  request.mockReset();
  request.mockImplementation(async (path: string) => {
    if (path === '/tools/catalog') return catalog;
    if (path === '/tools/installations') return { installations };
    if (path === '/tools/jobs') {
      if (failJobs) throw new ApiError({ message: 'down', status: 503, code: 'http_503' });
      return { jobs };
    }
    throw new Error(`unexpected ${path}`);
  });
});
afterEach(() => {
  cleanup();
  client.clear();
  localStorage.clear();
});

const filter = (name: string) => within(screen.getByRole('group', { name: 'Resource filter' })).getByRole('button', { name });

describe('ToolsPanel', () => {
  it('sends nothing while hidden', async () => {
    render(<ToolsPanel active={false} />, { wrapper });
    await new Promise((settle) => setTimeout(settle, 20));
    expect(request).not.toHaveBeenCalled();
    expect(screen.getByText('Loading resources…')).toBeTruthy();
  });

  it('lists earlier versions under Installed only and open jobs of unknown items in every filter', async () => {
    const { container } = render(<ToolsPanel active />, { wrapper });
    await screen.findByText('Scene model');
    const titles = () => [...container.querySelectorAll('.tools-card h3')].map((title) => title.textContent);
    expect(titles()).toEqual(['Scene model', 'retired · 0.1']);
    expect(screen.getByText('1 resources')).toBeTruthy();
    expect(screen.getByText(/Downloads continue when you switch pages/)).toBeTruthy();

    fireEvent.click(filter('Installed'));
    expect(titles()).toEqual(['Scene model', 'scene · 1.0', 'retired · 0.1']);
    expect(screen.getByText('2 resources')).toBeTruthy();
    expect(screen.getByText('Installed earlier version')).toBeTruthy();
    expect(screen.getByText('Files need repair')).toBeTruthy();
    expect(filter('Installed').getAttribute('aria-pressed')).toBe('true');

    fireEvent.change(screen.getByRole('searchbox', { name: 'Search resources' }), { target: { value: 'nothing' } });
    expect(screen.getByRole('heading', { name: 'No models installed through Tools' })).toBeTruthy();
    expect(titles()).toEqual(['retired · 0.1']);
    fireEvent.click(filter('Recommended'));
    expect(screen.getByRole('heading', { name: 'No confirmed recommendations yet' })).toBeTruthy();
    fireEvent.click(filter('All'));
    expect(screen.getByRole('heading', { name: 'No matching resources' })).toBeTruthy();
  });

  it('shows the alert when a query fails and fetches everything again on Retry', async () => {
    failJobs = true;
    render(<ToolsPanel active />, { wrapper });
    const alert = await screen.findByRole('alert', {}, { timeout: 5000 });
    expect(alert.textContent).toContain('Unable to update resources. Check the app connection and try again.');
    expect(screen.getByText('Scene model')).toBeTruthy();
    failJobs = false;
    const before = request.mock.calls.length;
    fireEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(request.mock.calls.slice(before).map(([path]) => path).sort()).toEqual(['/tools/catalog', '/tools/installations', '/tools/jobs']);
  });
});
