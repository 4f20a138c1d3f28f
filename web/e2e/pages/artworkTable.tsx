// Test-only page: the sound result table with its Image column over every sound the stand-in
// sidecar has indexed, for the artwork benchmark. `window.artworkProbe` gives the artwork
// cache's counters.
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { soundImageCache } from '../../src/main/soundLibrary/artwork/soundImageCache';
import { searchSounds } from '../../src/main/soundLibrary/soundLibraryApi';
import { toSoundRow, type SoundRow } from '../../src/main/soundLibrary/soundRow';
import { BenchSoundTable } from './benchSoundTable';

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
  return <BenchSoundTable rows={rows} />;
}

(window as unknown as { artworkProbe: unknown }).artworkProbe = { stats: () => ({ ...soundImageCache.stats }) };
const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
