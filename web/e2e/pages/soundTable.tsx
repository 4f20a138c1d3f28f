// Test-only page: the sound result table alone with a number of generated rows (`?rows=`), for the
// scrolling benchmark.
import { useMemo } from 'react';
import { createRoot } from 'react-dom/client';
import { toSoundRow } from '../../src/main/soundLibrary/soundRow';
import { BenchSoundTable } from './benchSoundTable';

const count = Number(new URLSearchParams(window.location.search).get('rows') ?? '100000');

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
  return <BenchSoundTable rows={rows} />;
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
