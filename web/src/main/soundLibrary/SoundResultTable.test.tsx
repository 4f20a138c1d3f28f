import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { LanguageProvider } from '../../desktopShell';
import { loadSoundImage } from './artwork/soundImageCache';
import { MetadataInspector } from './MetadataInspector';
import { RenderedRowsFollower } from './RenderedRowsFollower';
import { SoundColumnMenu } from './SoundColumnMenu';
import { SoundResultTable, type SoundResultTableProps } from './SoundResultTable';
import { toSoundRow } from './soundRow';
import { useSoundColumnCommands } from './useSoundColumnCommands';
import { useSoundColumnLayout } from './useSoundColumnLayout';
import { createRenderedRowsStore } from './useResultPaging';

vi.mock('./artwork/soundImageCache', async (original) => ({ ...(await original<object>()), loadSoundImage: vi.fn(() => Promise.resolve(null)) }));

// jsdom has no pointer events: a mouse event with `isPrimary` stands in.
class TestPointerEvent extends MouseEvent {
  readonly isPrimary: boolean;
  constructor(type: string, init: MouseEventInit & { isPrimary?: boolean } = {}) {
    super(type, init);
    this.isPrimary = init.isPrimary ?? true;
  }
}
beforeAll(() => vi.stubGlobal('PointerEvent', TestPointerEvent));
afterAll(() => vi.unstubAllGlobals());

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const rows = [toSoundRow({ id: 1, name: 'Door.wav', table_metadata: { description: ' Creaky door ' } }), toSoundRow({ id: 2, name: 'Rain.wav' })];
const none = new Set<string>();

let runCommand: (id: string) => Promise<unknown> = () => Promise.resolve();

function TableWithCommands(props: Partial<SoundResultTableProps>) {
  const layout = useSoundColumnLayout(props.rows ?? rows);
  useSoundColumnCommands(layout, true);
  runCommand = useCommandSystem().executeCommand;
  return (
    <LanguageProvider>
      <SoundResultTable
        tabId={1}
        rows={rows}
        layout={layout}
        selectedKeys={none}
        auditionedIds={none}
        sortBy="name"
        sortDir="asc"
        filteredColumns={new Set(['ucsCatid'])}
        onSort={() => {}}
        onRowClick={() => {}}
        statusRows={null}
        ghostRows={0}
        tabSwitchGhosts={false}
        arrivingRows={0}
        onScroll={() => {}}
        onRenderedRows={() => {}}
        scrollResetKey="k"
        onMeasure={() => {}}
        {...props}
      />
      <SoundColumnMenu layout={layout} onShuffle={() => {}} />
    </LanguageProvider>
  );
}

const Table = (props: Partial<SoundResultTableProps>) => (
  <CommandProvider activeModule="sound_library" preferencesOpen={false}>
    <TableWithCommands {...props} />
  </CommandProvider>
);

describe('result table header', () => {
  it('marks the sort column and filtered columns and labels the controls', () => {
    render(<Table />);
    expect(screen.getByRole('button', { name: 'Name: cycle sort order' }).textContent).toBe('Name ↑');
    expect(screen.getByRole('button', { name: 'UCS: cycle sort order' }).textContent).toBe('UCS ●');
    expect(screen.getByRole('separator', { name: 'Resize Name column' })).toBeTruthy();
  });

  it('sorts on a click, but not on the click that ends a column drag', async () => {
    const onSort = vi.fn();
    render(<Table onSort={onSort} />);
    const name = screen.getByRole('button', { name: 'Name: cycle sort order' });
    fireEvent.click(name);
    expect(onSort).toHaveBeenCalledWith('name');
    onSort.mockClear();

    const cell = name.closest('th') as HTMLElement;
    fireEvent.pointerDown(cell, { button: 0, isPrimary: true, clientX: 100 });
    fireEvent.pointerMove(window, { clientX: 120 });
    fireEvent.pointerUp(window, { clientX: 120 });
    fireEvent.click(name);
    expect(onSort).not.toHaveBeenCalled();
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    fireEvent.click(name);
    expect(onSort).toHaveBeenCalledTimes(1);
  });

  it('opens the column menu at the pointer, clamped for a short window, and toggles columns', () => {
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1600);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(500);
    render(<Table />);
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Name: cycle sort order' }), { clientX: 400, clientY: 300 });
    const menu = screen.getByRole('menu');
    expect(menu.style.left).toBe('400px');
    expect(menu.style.top).toBe('12px');
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: '✓ Name' }));
    expect(screen.queryByRole('button', { name: 'Name: cycle sort order' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Close column menu' }));
    expect(screen.queryByRole('menu')).toBeNull();
    vi.restoreAllMocks();
  });
});

type Sizes = Parameters<SoundResultTableProps['onMeasure']>[0];

/** A page like the sound library's: new status rows on every render, the measured sizes kept in its state. */
function MeasuringPage({ ghostRows, reports }: { ghostRows: number; reports: Sizes[] }) {
  const [, setSizes] = useState<Sizes | null>(null);
  return (
    <Table
      ghostRows={ghostRows}
      statusRows={
        <tr className="sound-smart-search-status">
          <td>Smart Search</td>
        </tr>
      }
      onMeasure={(sizes) => {
        reports.push(sizes);
        setSizes(sizes);
      }}
    />
  );
}

/** Resize observers that the test sets off, as the browser does when an observed element resizes. */
class TestResizeObserver {
  static live = new Set<TestResizeObserver>();
  readonly targets = new Set<Element>();
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe(target: Element): void {
    TestResizeObserver.live.add(this);
    this.targets.add(target);
  }
  unobserve(target: Element): void {
    this.targets.delete(target);
  }
  disconnect(): void {
    this.targets.clear();
    TestResizeObserver.live.delete(this);
  }
  static resize(target: Element): void {
    for (const observer of TestResizeObserver.live) if (observer.targets.has(target)) observer.callback([], observer as unknown as ResizeObserver);
  }
}

describe('table measuring', () => {
  it('reports the sizes only when they change, so a page that stores them does not render without end', () => {
    vi.stubGlobal('ResizeObserver', TestResizeObserver);
    let tableHeight = 400;
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => tableHeight);
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ height: 34 }) as DOMRect);
    try {
      const reports: Sizes[] = [];
      const view = render(<MeasuringPage ghostRows={11} reports={reports} />);
      expect(reports).toEqual([{ table: 400, header: 34, status: 34, row: 34 }]);
      view.rerender(<MeasuringPage ghostRows={12} reports={reports} />);
      expect(reports).toHaveLength(1);
      tableHeight = 600;
      act(() => TestResizeObserver.resize(view.container.querySelector('.sound-table') as Element));
      expect(reports.map((sizes) => sizes.table)).toEqual([400, 600]);
    } finally {
      height.mockRestore();
      rect.mockRestore();
      vi.unstubAllGlobals();
      vi.stubGlobal('PointerEvent', TestPointerEvent);
    }
  });
});

const manyRows = Array.from({ length: 300 }, (_, index) => toSoundRow({ id: index + 1, name: `Sound ${index + 1}.wav`, duration: 2, sample_rate: 48000, channels: 2 }));

/**
 * A page like the sound library's: it renders again whenever the table reports a scroll or new
 * rendered rows, and hands the table new handlers and new status rows on every render.
 */
function ScrollingPage() {
  const [, setRendered] = useState('');
  const [, setScrolls] = useState(0);
  return (
    <Table
      rows={manyRows}
      onRowClick={() => {}}
      onRowContextMenu={() => {}}
      onRowPointerDown={() => {}}
      statusRows={
        <tr className="sound-smart-search-status">
          <td>Smart Search</td>
        </tr>
      }
      onScroll={() => setScrolls((count) => count + 1)}
      onRenderedRows={(first, last) => setRendered(`${first}:${last}`)}
    />
  );
}

/** The props React last gave the row's element: a new object whenever the row rendered with changes. */
const elementProps = (element: Element): unknown => (element as unknown as Record<string, unknown>)[Object.keys(element).find((key) => key.startsWith('__reactProps$')) ?? ''];

describe('result table cells', () => {
  it('hold text with its tooltip, chips with the UCS tooltip, the unclassified mark and the thumbnail box, each under its column', () => {
    const cellRows = [
      toSoundRow({ id: 1, name: 'Door.wav', search_score: 7, table_metadata: { ucsCatid: 'DOORWood', ucsSubcategory: 'WOOD', ucsCategory: 'DOORS', ucsSource: 'hybrid_llm', ucsConfidence: 0.834 } }),
      toSoundRow({ id: 2, name: 'Rain.wav', table_metadata: { tags: 'wet, calm' } }),
    ];
    localStorage.setItem('quillarby.designShell.soundLayout.v2', JSON.stringify({ autoResize: true, fontSize: 'medium', order: [], visible: ['score', 'thumbnail', 'name', 'ucsCatid', 'tags'], widths: {} }));
    // The virtualiser renders the rows that fit the table's height.
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    const { container } = render(<Table rows={cellRows} auditionedIds={new Set(['2'])} />);
    height.mockRestore();
    const cell = (index: number, column: string) => container.querySelector(`tr[data-index="${index}"] td[data-column="${column}"]`) as HTMLElement;
    const chips = (td: HTMLElement) => Array.from(td.children, (chip) => `${chip.className}:${chip.textContent}`);

    expect(cell(0, 'name').textContent).toBe('Door.wav');
    expect(cell(0, 'name').title).toBe('Door.wav');
    expect(cell(0, 'name').className).toBe('');
    expect(cell(1, 'name').className).toBe('auditioned');
    expect(chips(cell(0, 'ucsCatid'))).toEqual(['sound-chip ucs:DOORWood', 'sound-chip ucs:WOOD', 'sound-chip confidence:LLM 83%']);
    expect(cell(0, 'ucsCatid').title).toBe('DOORS · hybrid_llm · LLM 83%');
    expect(chips(cell(1, 'ucsCatid'))).toEqual(['sound-ucs-unclassified:Unclassified']);
    expect(chips(cell(1, 'tags'))).toEqual(['sound-chip:wet', 'sound-chip:calm']);
    expect(cell(0, 'thumbnail').querySelector('.sound-image-thumb')).not.toBeNull();
    // One cell per active column and the filler cell.
    const header = Array.from(container.querySelectorAll('thead th[data-column]'), (th) => th.getAttribute('data-column'));
    expect(Array.from(container.querySelectorAll('tr[data-index="0"] td'), (td) => td.getAttribute('data-column'))).toEqual([...header, null]);
  });
});

describe('scrolling the result table', () => {
  it('renders only the rows that come into view on a scroll step and reads no layout for it', () => {
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ height: 34 }) as DOMRect);
    try {
      const { container } = render(<ScrollingPage />);
      const rowsInView = () => new Map(Array.from(container.querySelectorAll('tr.sound-asset-drag-source'), (row) => [row.getAttribute('data-index'), row]));
      const before = rowsInView();
      const propsBefore = new Map(Array.from(before, ([index, row]) => [index, elementProps(row)]));
      expect(before.size).toBeGreaterThan(10);
      rect.mockClear();

      const wrap = container.querySelector('.sound-table') as HTMLElement;
      act(() => {
        wrap.scrollTop = 15 * 34;
        fireEvent.scroll(wrap);
      });

      const after = rowsInView();
      const kept = [...after.keys()].filter((index) => before.has(index));
      const added = [...after.keys()].filter((index) => !before.has(index));
      expect(kept.length).toBeGreaterThan(5);
      expect(added.length).toBeGreaterThan(5);
      // Rows that stayed are the same elements, not rendered again.
      expect(kept.filter((index) => after.get(index) !== before.get(index) || elementProps(after.get(index) as Element) !== propsBefore.get(index))).toEqual([]);
      expect(rect).not.toHaveBeenCalled();
    } finally {
      height.mockRestore();
      rect.mockRestore();
    }
  });

  it('is marked as scrolling from a scroll step until the scrolling settles', () => {
    vi.useFakeTimers();
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    try {
      const { container } = render(<ScrollingPage />);
      const wrap = container.querySelector('.sound-table') as HTMLElement;
      expect(wrap.hasAttribute('data-scrolling')).toBe(false);
      act(() => {
        wrap.scrollTop = 3 * 34;
        fireEvent.scroll(wrap);
      });
      expect(wrap.hasAttribute('data-scrolling')).toBe(true);
      act(() => vi.advanceTimersByTime(500));
      expect(wrap.hasAttribute('data-scrolling')).toBe(false);
    } finally {
      height.mockRestore();
      vi.useRealTimers();
    }
  });

  it('still hands a click on a row to the handler the page gave last', () => {
    const first = vi.fn();
    const second = vi.fn();
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    try {
      const view = render(<Table onRowClick={first} />);
      view.rerender(<Table onRowClick={second} />);
      fireEvent.click(screen.getByText('Rain.wav'));
      expect(first).not.toHaveBeenCalled();
      expect(second).toHaveBeenCalledWith(rows[1], 1, expect.anything());
    } finally {
      height.mockRestore();
    }
  });
});

/** The table and what follows its rendered rows, wired through one store as the sound library wires them. */
function FollowedTable({ fetchNextPage }: { fetchNextPage: () => Promise<unknown> }) {
  const [store] = useState(createRenderedRowsStore);
  const scopeKey = 'results';
  const paging = { active: true, resultsScopeKey: scopeKey, frozen: false, refining: false, rowCount: manyRows.length, query: { hasNextPage: true, isFetchingNextPage: false, fetchNextPage } };
  return (
    <>
      <RenderedRowsFollower store={store} paging={paging} rows={manyRows} prefetch={{ active: true, enabled: true }} />
      <Table rows={manyRows} onRenderedRows={(first, last) => store.set(scopeKey, first, last)} />
    </>
  );
}

describe('the rows the table rendered', () => {
  it('are the rows whose thumbnails the idle prefetch fetches, and the last of them asks for the next page near the end', async () => {
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(() => ({ height: 34 }) as DOMRect);
    const load = vi.mocked(loadSoundImage);
    const fetchNextPage = vi.fn(() => Promise.resolve());
    try {
      const { container } = render(<FollowedTable fetchNextPage={fetchNextPage} />);
      const wrap = container.querySelector('.sound-table') as HTMLElement;
      act(() => {
        wrap.scrollTop = 120 * 34;
        fireEvent.scroll(wrap);
      });
      const renderedIds = Array.from(container.querySelectorAll('tr.sound-asset-drag-source'), (row) => manyRows[Number(row.getAttribute('data-index'))]?.id);
      expect(renderedIds.length).toBeGreaterThan(10);
      await waitFor(() => expect(load.mock.calls.map(([id]) => String(id)).filter((id) => Number(id) > 60)).toEqual([...renderedIds].sort((a, b) => Number(a) - Number(b))));
      expect(fetchNextPage).not.toHaveBeenCalled();

      act(() => {
        wrap.scrollTop = (manyRows.length - 10) * 34;
        fireEvent.scroll(wrap);
      });
      await waitFor(() => expect(fetchNextPage).toHaveBeenCalledTimes(1));
    } finally {
      height.mockRestore();
      rect.mockRestore();
      load.mockClear();
    }
  });

  it('scroll to the top on a new results key, and stay where they are while the key is null (an image group)', () => {
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    try {
      const view = render(<Table rows={manyRows} scrollResetKey="search-1" />);
      const wrap = view.container.querySelector('.sound-table') as HTMLElement;
      const scrolledTo = (key: string | null) => {
        act(() => {
          wrap.scrollTop = 40 * 34;
          fireEvent.scroll(wrap);
        });
        view.rerender(<Table rows={manyRows} scrollResetKey={key} />);
        return wrap.scrollTop;
      };
      expect(scrolledTo(null)).toBe(40 * 34);
      expect(scrolledTo('search-2')).toBe(0);
      expect(scrolledTo('search-2')).toBe(40 * 34);
    } finally {
      height.mockRestore();
    }
  });

  it('mark the rows dragged in the page as dragging', () => {
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 340);
    try {
      render(<Table draggedIds={new Set(['2'])} />);
      const rowOf = (name: string) => screen.getByText(name).closest('tr') as HTMLElement;
      expect(rowOf('Rain.wav').className).toBe('sound-asset-drag-source dragging-asset');
      expect(rowOf('Door.wav').classList.contains('dragging-asset')).toBe(false);
    } finally {
      height.mockRestore();
    }
  });
});

describe('column commands', () => {
  it('turn automatic widths off and on and reset the columns, from the menu and by command id', async () => {
    render(<Table />);
    fireEvent.contextMenu(screen.getByRole('button', { name: 'Name: cycle sort order' }), { clientX: 40, clientY: 40 });
    const autoResize = () => screen.getByRole('menuitemcheckbox', { name: /Auto-size columns/ });
    expect(autoResize().getAttribute('aria-checked')).toBe('true');
    await act(() => runCommand('sounds.columns.toggleAutoResize'));
    expect(autoResize().getAttribute('aria-checked')).toBe('false');
    fireEvent.click(autoResize());
    expect(autoResize().getAttribute('aria-checked')).toBe('true');

    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: '✓ Name' }));
    expect(screen.queryByRole('button', { name: 'Name: cycle sort order' })).toBeNull();
    await act(() => runCommand('sounds.columns.reset'));
    expect(screen.getByRole('button', { name: 'Name: cycle sort order' })).toBeTruthy();
  });
});

describe('metadata inspector', () => {
  const props = { title: 'Door.wav', tab: 'meta' as const, onTabChange: () => {}, saveDisabled: false, saving: false };

  it('shows each field trimmed, or a dash, and saves with the switch state', () => {
    const onSave = vi.fn();
    render(<MetadataInspector {...props} sound={rows[0] ?? null} savedInWave={false} onSave={onSave} />);
    const field = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
    expect(field('Description')).toBe('Creaky door');
    expect(field('Originator')).toBe('—');
    expect(field('File Name')).toBe('Door.wav');
    fireEvent.click(screen.getByRole('switch', { name: 'Save in WAVE' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(onSave).toHaveBeenCalledWith(true);
  });

  it('resets the switch when the sound changes and disables saving while told', () => {
    const view = render(<MetadataInspector {...props} sound={rows[0] ?? null} savedInWave={false} onSave={() => {}} />);
    fireEvent.click(screen.getByRole('switch', { name: 'Save in WAVE' }));
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true');
    view.rerender(<MetadataInspector {...props} sound={rows[1] ?? null} savedInWave={false} onSave={() => {}} saving />);
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('false');
    expect(screen.getByRole('button', { name: 'Saving...' })).toHaveProperty('disabled', true);
  });
});
