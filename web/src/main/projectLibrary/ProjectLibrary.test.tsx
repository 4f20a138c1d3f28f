import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarFetch, sidecarJson } from '../../desktopShell';
import { CommandProvider } from '../../design-shell/commands/CommandProvider';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ProjectLibrary } from './ProjectLibrary';
import type { ProjectFolder, ProjectRecord } from './projectLibraryTypes';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

let client: QueryClient;
let folders: ProjectFolder[];
const records: ProjectRecord[] = [
  { path: '/p/a.rpp', name: 'Alpha', status: 'Done', folder_id: 'f1', folder_name: 'Scenes' },
  { path: '/p/b.rpp', name: 'Beta', status: 'Active' },
];

beforeEach(() => {
  client = createQueryClient();
  folders = [{ id: 'f1', name: 'Scenes' }];
  request.mockReset();
  vi.mocked(sidecarFetch).mockReset();
  request.mockImplementation(async (path: string, options?: RequestInit) => {
    if (path === '/project-library/settings') return { roots: ['/p'], projectFolders: folders };
    if (path.startsWith('/project-library/projects')) return { projects: records };
    if (path === '/project-library/folders/f1' && options?.method === 'DELETE') {
      folders = [];
      return { deleted: true };
    }
    return {};
  });
});
afterEach(() => {
  cleanup();
  client.clear();
});

async function mount() {
  render(
    <QueryClientProvider client={client}>
      <CommandProvider activeModule="project_library" preferencesOpen={false}>
        <ProjectLibrary active />
      </CommandProvider>
    </QueryClientProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const filterTrigger = () => screen.getByRole('button', { expanded: false, name: /▾/ });

describe('ProjectLibrary', () => {
  it('returns to All Projects when the chosen filter is chosen again, with counts per filter', async () => {
    await mount();
    fireEvent.click(filterTrigger());
    expect(screen.getByRole('menuitemradio', { name: /Done/ }).textContent).toBe('Done1');
    expect(screen.getByRole('menuitemradio', { name: /All Projects/ }).textContent).toBe('All Projects2');
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Done/ }));
    expect(filterTrigger().textContent).toBe('Done ▾');
    fireEvent.click(filterTrigger());
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Done/ }));
    expect(filterTrigger().textContent).toBe('All Projects ▾');
  });

  it('shows every folder again when the folder filtered on is deleted', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await mount();
    fireEvent.click(screen.getByRole('button', { name: 'Project folders: All folders' }));
    expect(screen.getByRole('menuitemradio', { name: /Scenes/ }).textContent).toBe('Scenes1');
    fireEvent.click(screen.getByRole('menuitemradio', { name: /Scenes/ }));
    expect(screen.getByRole('button', { name: 'Project folders: Scenes' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Project folders: Scenes' }));
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Delete Scenes' }));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(request).toHaveBeenCalledWith('/project-library/folders/f1', { method: 'DELETE' });
    expect(screen.getByRole('button', { name: 'Project folders: All folders' })).toBeTruthy();
  });
});
