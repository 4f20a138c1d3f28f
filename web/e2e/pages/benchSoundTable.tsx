// The sound result table with every interaction stubbed out, for the benchmark pages that only
// measure how it draws and scrolls.
import { SoundResultTable } from '../../src/main/soundLibrary/SoundResultTable';
import type { SoundRow } from '../../src/main/soundLibrary/soundRow';
import { useSoundColumnLayout } from '../../src/main/soundLibrary/useSoundColumnLayout';
import '../../src/design-shell/design-shell.css';
import '../../src/main/soundLibrary/SoundLibraryModule.css';

const none = new Set<string>();
const ignore = () => {};

export function BenchSoundTable({ rows }: { rows: SoundRow[] }) {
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
      onRenderedRows={ignore}
      scrollResetKey="bench"
      onMeasure={ignore}
    />
  );
}
