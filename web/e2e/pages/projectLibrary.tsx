// Test-only page: the project gallery or table alone (`?view=gallery|table`) over a number of
// generated projects (`?count=`; `?previews=1` gives each an exported preview, whose card waveform
// then loads once near the visible area), for the rendering benchmark and the pre-loading test. `window.projectProbe` times the first
// render and a filter change up to the next painted frame.
import { useLayoutEffect, useMemo, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import { createQueryClient } from '../../src/design-shell/createQueryClient';
import { i18nDictionary, type MessageKey } from '../../src/desktopShell';
import { ProjectGallery } from '../../src/main/projectLibrary/ProjectGallery';
import { ProjectTable } from '../../src/main/projectLibrary/ProjectTable';
import { defaultProjectColumnState } from '../../src/main/projectLibrary/projectColumns';
import { projectEntriesFromRecords } from '../../src/main/projectLibrary/projectEntry';
import { shownProjects, type ProjectFilterId } from '../../src/main/projectLibrary/projectFilters';
import '../../src/design-shell/design-shell.css';
import '../../src/main/projectLibrary/ProjectLibrary.css';

const params = new URLSearchParams(window.location.search);
const count = Number(params.get('count') ?? '10000');
const view = params.get('view') === 'table' ? 'table' : 'gallery';
const previews = params.get('previews') === '1';
const started = performance.now();
const healths = ['OK', 'No Media', 'Missing', 'External'];
const t = (key: MessageKey) => (i18nDictionary.en as Record<string, string>)[key] ?? key;
const ignore = () => undefined;
let matching = 0;
const rows = { select: ignore, open: ignore, openMenu: ignore };
const cellActions = { toggleDone: ignore, toggleFavorite: ignore, t };

declare global {
  interface Window {
    projectProbe?: { firstRenderMs: number; filter: (id: ProjectFilterId) => Promise<{ ms: number; matching: number; rendered: number }> };
  }
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));

function Probe() {
  const entries = useMemo(
    () =>
      projectEntriesFromRecords(
        Array.from({ length: count }, (_, i) => ({
          path: `/projects/Scene ${i + 1}/Scene ${i + 1}.rpp`,
          name: `Scene ${i + 1}`,
          favorite: i % 7 === 0,
          status: i % 5 === 0 ? 'Done' : 'Active',
          health: healths[i % 4],
          health_label: healths[i % 4],
          missing_count: i % 4 === 2 ? 1 : 0,
          media_count: i % 40,
          track_count: i % 24,
          last_opened: i % 3 === 0 ? `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z` : '',
          modified: '2026-12-17 10:00',
          relative: `Scene ${i + 1}/Scene ${i + 1}.rpp`,
          root: '/projects',
          folder_id: i % 10 === 0 ? 'f1' : null,
          folder_name: i % 10 === 0 ? 'Trailer' : null,
          ...(previews ? { preview_status: 'ready', preview_audio_path: `/projects/Scene ${i + 1}/preview.wav`, preview_duration: 12 } : {}),
        })),
      ),
    [],
  );
  const [filter, setFilter] = useState<ProjectFilterId>('all');
  const [columns, setColumns] = useState(defaultProjectColumnState);
  const shown = useMemo(() => shownProjects(entries, '__all__', filter), [entries, filter]);
  matching = shown.length;
  useLayoutEffect(() => {
    if (window.projectProbe) return;
    void nextFrame().then((painted) => {
      window.projectProbe = {
        firstRenderMs: painted - started,
        filter: async (id) => {
          const from = performance.now();
          flushSync(() => setFilter(id));
          const to = await nextFrame();
          return { ms: to - from, matching, rendered: document.querySelectorAll(view === 'table' ? '.project-row' : '.project-card').length };
        },
      };
    });
  }, []);
  return view === 'table' ? (
    <ProjectTable entries={shown} selectedId={null} columns={columns} setColumns={setColumns} cellActions={cellActions} rows={rows} emptyText={null} />
  ) : (
    <ProjectGallery entries={shown} selectedId={null} active rows={rows} toggleFavorite={ignore} t={t} emptyText={null} />
  );
}

createRoot(document.getElementById('root') as HTMLElement).render(
  <QueryClientProvider client={createQueryClient()}>
    <div className="project-library">
      <Probe />
    </div>
  </QueryClientProvider>,
);
