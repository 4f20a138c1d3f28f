// Test-only page: the sound result table with its Image column over every sound the stand-in
// sidecar has indexed, for the artwork benchmark. `window.artworkProbe` gives the artwork
// cache's counters.
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { soundImageCache } from '../../src/main/soundLibrary/artwork/soundImageCache';
import { searchSounds } from '../../src/main/soundLibrary/soundLibraryApi';
import { SoundResultTable } from '../../src/main/soundLibrary/SoundResultTable';
import { toSoundRow, type SoundRow } from '../../src/main/soundLibrary/soundRow';
import { useSoundColumnLayout } from '../../src/main/soundLibrary/useSoundColumnLayout';
import '../../src/design-shell/design-shell.css';
import '../../src/main/soundLibrary/SoundLibraryModule.css';

const none = new Set<string>();
const ignore = () => {};

async function allRows(): Promise<SoundRow[]> {
  const rows: SoundRow[] = [];
  let cursor: string | null = null;
  do {
    const page = await searchSounds({ pageSize: 1000, cursor, q: '', sortBy: 'name', sortDir: 'asc' });
    rows.push(...page.records.map(toSoundRow));
    cursor = page.next_cursor;
  } while (cursor);
  return rows;
}

function Probe() {
  const [rows, setRows] = useState<SoundRow[]>([]);
  useEffect(() => {
    void allRows().then(setRows);
  }, []);
  const layout = useSoundColumnLayout(rows);
  return (
    <SoundResultTable
      tabId={1}
      rows={rows}
      layout={layout}
      selectedKeys={none}
      auditionedIds={none}
      sortBy={null}
      sortDir="asc"
      filteredColumns={none}
      onSort={ignore}
      onRowClick={ignore}
      statusRows={null}
      ghostRows={0}
      tabSwitchGhosts={false}
      arrivingRows={0}
      onScroll={ignore}
      onLastRenderedRow={ignore}
      scrollResetKey="bench"
      onMeasure={ignore}
    />
  );
}

(window as unknown as { artworkProbe: unknown }).artworkProbe = { stats: () => ({ ...soundImageCache.stats }) };
const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
