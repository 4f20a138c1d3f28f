import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../design-shell/createQueryClient';
import { langStorageKey, LanguageProvider, sidecarJson } from '../../desktopShell';
import { UcsBrowser } from './UcsBrowser';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
}));
const request = vi.mocked(sidecarJson);
const table = vi.hoisted(() => ({ fails: false }));
vi.mock('../loadUcsTable', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../loadUcsTable')>();
  return { ...actual, loadUcsTable: () => (table.fails ? Promise.reject(new Error('table missing')) : actual.loadUcsTable()) };
});

const catalog = {
  version: '8.2.1',
  categories: [
    {
      name: 'DOORS',
      explanation: 'Doors of all kinds',
      subcategories: [
        { name: 'WOOD', catid: 'DOORWood', cat_short: 'DOOR', explanation: 'Wood doors', synonyms: ['Slam'] },
        { name: 'METAL', catid: 'DOORMetl', cat_short: 'DOOR', explanation: 'Metal doors', synonyms: [] },
      ],
    },
    { name: 'AIRCRAFT', explanation: '', subcategories: [{ name: 'PROP', catid: 'AEROProp', catShort: 'AERO', explanation: 'Propeller planes', synonyms: [] }] },
    { name: 'FOLEY', explanation: '', subcategories: [{ name: 'PROP', catid: 'FOLYProp', cat_short: 'FOLY', explanation: 'Props', synonyms: [] }] },
    { name: 'ODDITIES', explanation: '', subcategories: [] },
  ],
};

type Answer = { values: Array<{ value: string; count: number }> };
let facetAnswer: (field: string) => Promise<Answer>;
let client: QueryClient;

beforeEach(() => {
  client = createQueryClient();
  facetAnswer = async (field) => (field === 'ucsCategory' ? { values: [{ value: 'doors', count: 1500 }] } : { values: [{ value: 'DOORWood ', count: 3 }] });
  request.mockReset();
  request.mockImplementation(async (path: string) => {
    if (path === '/sound-library/ucs/catalog') return catalog;
    const field = new URL(path, 'http://x').searchParams.get('field') ?? '';
    return facetAnswer(field);
  });
});
afterEach(() => {
  table.fails = false;
  cleanup();
  client.clear();
  localStorage.clear();
});

function show(databaseIds: number[] | null, onOpen = vi.fn()) {
  render(
    <QueryClientProvider client={client}>
      <LanguageProvider>
        <UcsBrowser databaseIds={databaseIds} filters={{}} onOpenSubcategory={onOpen} />
      </LanguageProvider>
    </QueryClientProvider>,
  );
  return onOpen;
}

const facetCalls = () => request.mock.calls.map(([path]) => String(path)).filter((path) => path.startsWith('/sound-library/facets'));
const chip = (catid: string) => screen.getByText(catid).closest('button') as HTMLButtonElement;

describe('UcsBrowser', () => {
  it('counts the scope, opens a category and opens a subcategory with sounds', async () => {
    const onOpen = show([2]);
    const doors = await screen.findByRole('button', { name: /DOORS/ });
    await waitFor(() => expect(doors.textContent).toContain('1.5k'));
    expect(facetCalls().length).toBe(2);
    expect(facetCalls().some((path) => path.includes('field=ucsCatid') && path.includes('limit=1000'))).toBe(true);
    fireEvent.click(doors);
    expect(screen.getByText('2 subcategories')).toBeTruthy();
    expect(chip('DOORMetl').disabled).toBe(true);
    expect(chip('DOORMetl').title).toBe('No audio files in this subcategory');
    fireEvent.click(chip('DOORWood'));
    expect(onOpen).toHaveBeenCalledWith('DOORS', 'WOOD', 'DOORWood');
    fireEvent.click(doors);
    expect(screen.queryByText('2 subcategories')).toBeNull();
  });

  it('asks no counts for an empty scope and disables every chip', async () => {
    show([]);
    fireEvent.click(await screen.findByRole('button', { name: /DOORS/ }));
    expect(chip('DOORWood').disabled).toBe(true);
    expect(chip('DOORMetl').disabled).toBe(true);
    expect(facetCalls()).toEqual([]);
    expect(screen.queryByLabelText('Counting')).toBeNull();
  });

  it('keeps chips enabled, showing "…", while counting', async () => {
    facetAnswer = () => new Promise<Answer>(() => {});
    show(null);
    fireEvent.click(await screen.findByRole('button', { name: /DOORS/ }));
    expect(chip('DOORMetl').disabled).toBe(false);
    expect(screen.getAllByLabelText('Counting').length).toBeGreaterThan(2);
  });

  it('shows Chinese labels, the AIRCRAFT / PROP override and English names where no label exists', async () => {
    localStorage.setItem(langStorageKey, 'zh');
    show(null);
    const aircraft = await screen.findByRole('button', { name: /飞行器/ });
    expect(aircraft.title).toBe('飞行器 · AIRCRAFT');
    expect(screen.getByRole('button', { name: /ODDITIES/ })).toBeTruthy();
    fireEvent.click(aircraft);
    expect(chip('AEROProp').textContent).toContain('螺旋桨');
    fireEvent.click(screen.getByRole('button', { name: /拟音/ }));
    expect(chip('FOLYProp').textContent).toContain('道具');
  });

  it('filters by synonym and CatID and says when nothing matches', async () => {
    show(null);
    const search = await screen.findByRole('searchbox');
    fireEvent.change(search, { target: { value: 'slam' } });
    expect(screen.getAllByRole('button', { pressed: false }).map((b) => b.dataset.category)).toEqual(['DOORS']);
    fireEvent.change(search, { target: { value: 'nothing like it' } });
    expect(screen.getByText('No matching UCS categories.')).toBeTruthy();
  });

  it('falls back to the built-in table when the sidecar has no catalog', async () => {
    request.mockImplementation(async (path: string) => {
      if (path === '/sound-library/ucs/catalog') throw new Error('offline');
      return { values: [] };
    });
    show(null);
    expect(await screen.findByRole('button', { name: /USER INTERFACE/ }, { timeout: 10000 })).toBeTruthy();
  });

  it('says it loads while the sidecar catalog may still come after the table failed, and unavailable once both failed', async () => {
    table.fails = true;
    let catalogAnswer: { resolve: (value: unknown) => void; reject: (error: Error) => void } | null = null;
    request.mockImplementation((path: string) =>
      path === '/sound-library/ucs/catalog' ? new Promise((resolve, reject) => (catalogAnswer = { resolve, reject })) : Promise.resolve({ values: [] }),
    );
    show(null);
    await waitFor(() => expect(catalogAnswer).not.toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByText('Loading UCS catalog…')).toBeTruthy();
    expect(screen.queryByText('UCS catalog is unavailable.')).toBeNull();
    // The query asks once more before it gives up; both fail.
    request.mockImplementation(async (path: string) => {
      if (path === '/sound-library/ucs/catalog') throw new Error('offline');
      return { values: [] };
    });
    catalogAnswer!.reject(new Error('offline'));
    expect(await screen.findByText('UCS catalog is unavailable.')).toBeTruthy();
    // Retry asks both again, loading meanwhile, and shows the sidecar's catalog when it comes.
    table.fails = true;
    request.mockImplementation(async (path: string) => (path === '/sound-library/ucs/catalog' ? catalog : { values: [] }));
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: /DOORS/ })).toBeTruthy();
  });
});
