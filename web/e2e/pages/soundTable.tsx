// Test-only page: the sound result table alone with a number of generated rows (`?rows=`), for the
// scrolling benchmark.
import { useMemo } from 'react';
import { createRoot } from 'react-dom/client';
import { SoundResultTable } from '../../src/main/soundLibrary/SoundResultTable';
import { toSoundRow } from '../../src/main/soundLibrary/soundRow';
import { useSoundColumnLayout } from '../../src/main/soundLibrary/useSoundColumnLayout';
import '../../src/design-shell/design-shell.css';
import '../../src/main/soundLibrary/SoundLibraryModule.css';

const count = Number(new URLSearchParams(window.location.search).get('rows') ?? '100000');
const none = new Set<string>();
const ignore = () => {};

function Probe() {
  const rows = useMemo(
    () =>
      Array.from({ length: count }, (_, i) =>
        toSoundRow({
          id: i + 1,
          database_id: 1,
          name: `Generated Sound ${i + 1}.wav`,
          path: `/library/generated/Generated Sound ${i + 1}.wav`,
          duration: 1 + (i % 300),
          sample_rate: 48000,
          channels: 1 + (i % 2),
          search_score: (i * 7) % 100,
          table_metadata: { ucsCatid: i % 3 ? 'DOORWood' : '', ucsSubcategory: 'WOOD', ucsSource: 'hybrid_llm', ucsConfidence: 0.8 },
        }),
      ),
    [],
  );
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

const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
