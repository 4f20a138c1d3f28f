import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, SoundScopeProvider } from '../../design-shell';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { ApiError, emitPageEvent, LanguageProvider, listenPageEvent, pageEvents, sidecarJson } from '../../desktopShell';
import type { AssetsSummary } from './assetsTypes';
import { SidebarAssetTree } from './SidebarAssetTree';
import { chat, folder, playlist, summaryOf } from './summaryFixture.testkit';

// The transport module itself, so that calls made inside the desktop shell (the assets summary) are answered too.
vi.mock('../../desktopShell/sidecarApi', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell/sidecarApi')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);

const database = (id: number, name: string, available = true) => ({
  id,
  name,
  asset_count: 1200 * id,
  import_state: available ? 'available' : 'running',
  available_for_use: available,
  active_import_job_ids: [],
});

let summary: AssetsSummary;
let client: QueryClient;
let toasts: string[];
let stopToasts: () => void;
const writes = () => request.mock.calls.filter(([, options]) => options?.method && options.method !== 'GET').map(([path, options]) => [options?.method, path, options?.body ?? null]);
const notFound = () => new ApiError({ status: 404, code: 'not_found', message: 'Sound not found.' });

function answer(path: string, options: { method?: string; body?: unknown } = {}): unknown {
  const method = options.method ?? 'GET';
  const body = typeof options.body === 'string' ? (JSON.parse(options.body) as Record<string, unknown>) : {};
  if (path === '/assets/summary') return structuredClone(summary);
  if (path === '/sound-library/databases') return { databases: [database(1, 'Foley'), database(2, 'Ambience'), database(3, 'Importing', false)] };
  if (path === '/sound-library/imports') return { enabled: false, jobs: [] };
  if (path.startsWith('/sound-library/sources')) return { roots: path.endsWith('=1') ? [' /library/foley ', '  ', '/more'] : [] };
  if (method === 'POST' && path === '/assets/playlists') {
    const name = String(body.name);
    if (summary.playlists.some((held) => held.folder_id === null && held.name.toLowerCase() === name.toLowerCase())) throw new Error(`A playlist named "${name}" already exists.`);
    const made = playlist(100 + summary.playlists.length, name);
    summary = { ...summary, playlists: [...summary.playlists, made] };
    return { playlist: made };
  }
  if (method === 'POST' && path.endsWith('/audio')) {
    if (body.assetId === 99) throw notFound();
    return { ok: true };
  }
  return { ok: true };
}

function ScopeProbe({ children }: { children: ReactNode }) {
  const [ids, setIds] = useState<number[] | null>([1, 2]);
  return (
    <SoundScopeProvider value={{ selectedDatabaseIds: ids, setSelectedDatabaseIds: setIds }}>
      <output data-testid="scope">{JSON.stringify(ids)}</output>
      {children}
    </SoundScopeProvider>
  );
}

const onSelectModule = vi.fn();
function renderTree() {
  return render(
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <CommandProvider activeModule="chat" preferencesOpen={false}>
          <ScopeProbe>
            <SidebarAssetTree onSelectModule={onSelectModule} />
          </ScopeProbe>
        </CommandProvider>
      </LanguageProvider>
    </QueryClientProvider>,
  );
}

const scope = () => screen.getByTestId('scope').textContent;
const row = (kind: string, id: number) => {
  const element = document.querySelector<HTMLElement>(`[data-asset-drop-kind="${kind}"][data-asset-drop-id="${id}"]`);
  if (!element) throw new Error(`no ${kind} ${id}`);
  return element;
};

beforeEach(() => {
  client = createQueryClient();
  summary = summaryOf({
    chats: [chat(1, 'Talk'), chat(2, 'Silent', null, 0)],
    playlists: [playlist(4, 'Hits'), playlist(5, 'new playlist 2'), playlist(6, 'Filed', 10)],
    folders: [folder(10, 'Folder')],
  });
  request.mockReset().mockImplementation(async (path, options) => answer(path, options as { method?: string; body?: unknown }));
  toasts = [];
  stopToasts = listenPageEvent(pageEvents.toast, ({ message }) => toasts.push(String(message)));
  onSelectModule.mockReset();
});
afterEach(() => {
  stopToasts();
  cleanup();
  client.clear();
  localStorage.clear();
});

describe('the sidebar asset tree', () => {
  it('changes the scope by check box and modifier clicks; an importing database does nothing', async () => {
    renderTree();
    const foley = await screen.findByRole('checkbox', { name: 'Foley' });
    expect(foley.getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('1.2k').getAttribute('title')).toBe((1200).toLocaleString());

    fireEvent.click(foley.closest('button') as HTMLElement);
    expect(scope()).toBe('[2]');
    expect(onSelectModule).toHaveBeenLastCalledWith('sound_library');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Ambience' }).closest('button') as HTMLElement);
    expect(scope()).toBe('[]');
    fireEvent.click(foley.closest('button') as HTMLElement, { ctrlKey: true });
    expect(scope()).toBe('[1]');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Ambience' }).closest('button') as HTMLElement, { altKey: true });
    expect(scope()).toBe('[2]');

    const importing = screen.getByText('Importing').closest('.ds-database-row') as HTMLElement;
    expect(importing.getAttribute('title')).toBe('正在导入，暂时无法勾选');
    fireEvent.click(within(importing).getByRole('button'), { altKey: true });
    fireEvent.contextMenu(importing);
    expect(scope()).toBe('[2]');
    expect(document.querySelector('.ds-database-ctx-menu')).toBeNull();

    fireEvent.contextMenu(screen.getByText('Foley'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Check all library' }));
    expect(scope()).toBe('[1,2,3]');
  });

  it('scans a database from its sources and removes one from the scope', async () => {
    const imports: unknown[] = [];
    const stop = listenPageEvent(pageEvents.soundImportStart, (detail) => imports.push(detail));
    renderTree();
    fireEvent.contextMenu(await screen.findByText('Foley'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Scan new and changed files' }));
    await waitFor(() => expect(imports).toEqual([{ paths: ['/library/foley', '/more'], databaseId: 1, databaseName: 'Foley', assetCount: 1200 }]));
    expect(toasts).toEqual(['Scan new and changed files: Foley']);
    fireEvent.contextMenu(screen.getByText('Ambience'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Scan new and changed files' }));
    await waitFor(() => expect(toasts.at(-1)).toBe('No source folders are attached to this database.'));
    stop();

    fireEvent.contextMenu(screen.getByText('Foley'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove' }));
    await waitFor(() => expect(toasts.at(-1)).toBe('Database removed: Foley'));
    expect(writes().at(-1)).toEqual(['DELETE', '/sound-library/databases/1', null]);
    expect(scope()).toBe('[2]');
  });

  it('shows chats with messages only, marks generating chats, and records folder and section toggles', async () => {
    const entries: unknown[] = [];
    const stop = listenPageEvent(pageEvents.globalNavigation, (entry) => entries.push(entry));
    renderTree();
    await screen.findByText('Talk');
    expect(screen.queryByText('Silent')).toBeNull();
    expect(screen.queryByText('Filed')).toBeNull();
    fireEvent.click(screen.getByText('Folder'));
    expect(screen.getByText('Filed')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Library' }));
    expect(screen.queryByText('Talk')).toBeNull();
    expect(entries.map((entry) => (entry as { label: string }).label)).toEqual(['Open Folder', 'Toggle library section']);
    expect((entries[1] as { changes: Array<{ scope: string; to: { libraryOpen: boolean; folderOpen: unknown } }> }).changes[0]).toMatchObject({
      scope: 'sidebar.tree',
      to: { libraryOpen: false, folderOpen: { '10': true } },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Library' }));

    act(() => emitPageEvent(pageEvents.chatOutputState, { chatId: 1, active: true }));
    expect(within(row('chat', 1)).getByRole('img', { name: 'Generating' })).toBeTruthy();
    act(() => emitPageEvent(pageEvents.chatOutputState, { chatId: 1, active: false }));
    expect(within(row('chat', 1)).queryByRole('img', { name: 'Generating' })).toBeNull();
    act(() => emitPageEvent(pageEvents.chatOutputState, { chatId: 1, active: true }));
    act(() => emitPageEvent(pageEvents.setLang, { lang: 'zh' }));
    expect(within(row('chat', 1)).getByRole('img', { name: '正在输出' }).getAttribute('title')).toBe('正在输出');
    stop();
  });

  it('records each scope change as a step of "sounds.databases"', async () => {
    const entries: Array<{ label: string; changes: unknown[] }> = [];
    const stop = listenPageEvent(pageEvents.globalNavigation, (entry) => entries.push(entry as { label: string; changes: unknown[] }));
    renderTree();
    fireEvent.click((await screen.findByRole('checkbox', { name: 'Foley' })).closest('button') as HTMLElement);
    stop();
    expect(entries[0]).toEqual({ label: 'Change sound databases', changes: [{ scope: 'sounds.databases', from: { ids: [1, 2] }, to: { ids: [2] } }] });
  });

  it('starts the page pointer drag of a row pressed and moved past the threshold', async () => {
    const starts: unknown[] = [];
    const stop = listenPageEvent(pageEvents.assetDragStart, (payload) => starts.push(payload));
    renderTree();
    await screen.findByText('Hits');
    const hits = row('playlist', 4);
    // jsdom has no PointerEvent: mouse events carrying the pointer fields stand in.
    const pointer = (type: string, x: number) => {
      const event = new MouseEvent(type, { button: 0, clientX: x, clientY: 10, bubbles: true, cancelable: true });
      for (const [key, value] of Object.entries({ pointerId: 7, isPrimary: true, pointerType: 'mouse' })) Object.defineProperty(event, key, { value });
      return event;
    };
    // The tree looks for a drop row under the pointer; jsdom has no layout to ask.
    Object.defineProperty(document, 'elementFromPoint', { value: () => null, configurable: true });
    fireEvent(within(hits).getByText('Hits'), pointer('pointerdown', 10));
    act(() => {
      window.dispatchEvent(pointer('pointermove', 40));
      window.dispatchEvent(pointer('pointerup', 40));
    });
    stop();
    Reflect.deleteProperty(document, 'elementFromPoint');
    expect(starts).toEqual([{ kind: 'sidebar-entry', entryType: 'playlist', id: 4, label: 'Hits' }]);
  });

  it('moves an entry dropped natively on the middle of a folder, reading the data transfer', async () => {
    renderTree();
    await screen.findByText('Hits');
    const text = JSON.stringify({ kind: 'sidebar-entry', entryType: 'playlist', id: 4, label: 'Hits' });
    const dataTransfer = { getData: (type: string) => (type === 'application/x-quillarby-sidebar-entry' ? text : ''), dropEffect: 'none' };
    fireEvent.dragEnter(row('folder', 10), { dataTransfer });
    expect(row('folder', 10).className).toContain('drop-ready');
    expect(dataTransfer.dropEffect).toBe('move');
    fireEvent.drop(row('folder', 10), { dataTransfer });
    await waitFor(() => expect(toasts).toEqual(['Moved "Hits" to Folder.']));
    expect(writes()).toEqual([['PATCH', '/assets/playlists/4', '{"folderId":10}']]);
    expect(row('folder', 10).getAttribute('aria-expanded')).toBe('true');
  });

  it('adds dropped sounds one by one and reports the ones that failed', async () => {
    renderTree();
    await screen.findByText('Hits');
    document.elementFromPoint = () => row('playlist', 4);
    const payload = {
      kind: 'sound-assets' as const,
      assets: [
        { id: 7, name: 'a.wav' },
        { id: 99, name: 'missing.wav' },
        { id: 8, name: 'b.wav' },
      ],
    };
    const ended = vi.fn();
    const stop = listenPageEvent(pageEvents.assetDragEnd, ended);
    act(() => emitPageEvent(pageEvents.assetPointerDragMove, { payload, x: 10, y: 10 }));
    expect(row('playlist', 4).className).toContain('drop-ready');
    act(() => emitPageEvent(pageEvents.assetPointerDrop, { payload, x: 10, y: 10 }));
    await waitFor(() => expect(toasts).toEqual(['Added 2 audio files to Hits. 1 could not be added.']));
    stop();
    expect(ended).toHaveBeenCalled();
    expect(writes().map(([, path, body]) => `${path} ${body}`)).toEqual([
      '/assets/playlists/4/audio {"assetId":7}',
      '/assets/playlists/4/audio {"assetId":99}',
      '/assets/playlists/4/audio {"assetId":8}',
    ]);

    // All failing: a failed drop with the first error's message.
    act(() => emitPageEvent(pageEvents.assetPointerDrop, { payload: { kind: 'sound-assets', assets: [{ id: 99, name: 'x' }] }, x: 1, y: 1 }));
    await waitFor(() => expect(toasts.at(-1)).toBe('Sound not found.'));
  });

  it('renames in place: Escape and an unchanged or blank name save nothing', async () => {
    renderTree();
    fireEvent.contextMenu(await screen.findByText('Hits'));
    expect(document.querySelector('.ds-tree-menu .ctx-title')?.textContent).toBe('Hits');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    fireEvent.change(field, { target: { value: 'Changed' } });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('textbox')).toBeNull();

    for (const text of ['   ', ' Hits ']) {
      fireEvent.contextMenu(screen.getByText('Hits'));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
      fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: text } });
      fireEvent.blur(screen.getByRole('textbox', { name: 'Name' }));
    }
    expect(writes()).toEqual([]);

    fireEvent.contextMenu(screen.getByText('Hits'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: ' Best hits ' } });
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Name' }), { key: 'Enter' });
    await waitFor(() => expect(writes()).toEqual([['PATCH', '/assets/playlists/4', '{"name":"Best hits"}']]));
  });

  it('creates a playlist under the first free top-level name and opens it for renaming', async () => {
    summary = { ...summary, playlists: [...summary.playlists, playlist(7, 'New Playlist 3', 10)] };
    renderTree();
    await screen.findByText('Hits');
    summary = { ...summary, playlists: [...summary.playlists, playlist(8, 'New Playlist')] };
    fireEvent.click(screen.getByRole('button', { name: 'New Playlist' }));
    // "New Playlist" was made elsewhere after the tree loaded; "new playlist 2" is known.
    await waitFor(() => expect((screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement).value).toBe('New Playlist 3'));
    expect(writes().map(([, , body]) => body)).toEqual(['{"name":"New Playlist"}', '{"name":"New Playlist 3"}']);
    expect(toasts).toEqual([]);
  });

  it('pins from the more-menu and reveals a folder asked for by the tray', async () => {
    renderTree();
    await screen.findByText('Hits');
    fireEvent.click(within(row('playlist', 4)).getByRole('button', { name: 'More' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Pin' }));
    await waitFor(() => expect(writes()).toEqual([['PUT', '/assets/pins/playlist/4', null]]));

    act(() => emitPageEvent(pageEvents.trayOpenSidebarItem, { kind: 'folder', id: 10 }));
    expect(screen.getByText('Filed')).toBeTruthy();
    act(() => emitPageEvent(pageEvents.trayOpenSidebarItem, { kind: 'folder', id: 404 }));
  });
});
