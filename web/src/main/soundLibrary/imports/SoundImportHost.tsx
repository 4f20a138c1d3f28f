// The import pieces the sound library module mounts: the controller with its window and database
// choice, the pipeline task window, and the receivers of drops and sidebar scan requests.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { listenPageEvent, pageEvents, type PageEventPayloads, type Received } from '../../../desktopShell';
import { soundLibraryKeys } from '../soundLibraryKeys';
import { useEmbeddingBackfillStatus } from '../soundLibraryQueries';
import { useScopedDatabases } from '../useScopedDatabases';
import type { AnalysisJob } from './analysisFollowUp';
import { cleanImportPaths } from './importPaths';
import { ImportDatabaseChoice } from './ImportDatabaseChoice';
import { ImportTaskList } from './ImportTaskList';
import { SoundImportWindow } from './SoundImportWindow';
import { useImportDrops } from './useImportDrops';
import { useSoundImport, type ImportDatabase } from './useSoundImport';

export type SoundImportStart = Received<PageEventPayloads['quillarby:sound-import-start']>;

/** `earlyImport`: a scan request that came before this host was mounted. */
export function SoundImportHost({ earlyImport = null }: { earlyImport?: SoundImportStart | null }) {
  const queryClient = useQueryClient();
  // Offered: the scoped databases, which leave out those an import or a UCS job is using.
  const { databases, scopedIds } = useScopedDatabases();
  const offered = useMemo<ImportDatabase[]>(
    () =>
      databases
        .filter((database) => scopedIds === null || scopedIds.includes(database.id))
        .sort((a, b) => a.id - b.id)
        .map((database) => ({ id: database.id, name: database.name || `Database ${database.id}`, assetCount: database.asset_count ?? 0 })),
    [databases, scopedIds],
  );
  const refreshLists = useCallback(() => {
    void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.databases });
    void queryClient.invalidateQueries({ queryKey: ['sound-library', 'search'] });
    void queryClient.invalidateQueries({ queryKey: ['sound-library', 'facets'] });
  }, [queryClient]);
  const imports = useSoundImport({ refreshLists });
  const { view, minimized, choice } = imports;

  const analysisJobId = view && view.kind !== 'pipeline' && view.jobId !== undefined ? String(view.jobId) : null;
  const analysis = useEmbeddingBackfillStatus(analysisJobId);
  const { onAnalysisStatus } = imports;
  // Each new answer once (an answer equal to the last keeps its object), with the time it came.
  const answeredAt = useRef(0);
  answeredAt.current = analysis.dataUpdatedAt;
  useEffect(() => {
    if (analysis.data) onAnalysisStatus(analysis.data.job as AnalysisJob | null, answeredAt.current);
  }, [analysis.data, onAnalysisStatus]);

  const offeredRef = useRef(offered);
  offeredRef.current = offered;
  const { offerImport, beginSoundImport } = imports;
  useImportDrops((paths) => offerImport(paths, offeredRef.current));
  const startRequested = useCallback(
    ({ paths, databaseId, databaseName, assetCount }: SoundImportStart) => {
      const cleaned = cleanImportPaths(paths);
      if (cleaned.length === 0 || typeof databaseId !== 'number') return;
      const name = typeof databaseName === 'string' && databaseName !== '' ? databaseName : `Database ${databaseId}`;
      void beginSoundImport(cleaned, { id: databaseId, name, assetCount: typeof assetCount === 'number' ? assetCount : 0 });
    },
    [beginSoundImport],
  );
  useEffect(() => listenPageEvent(pageEvents.soundImportStart, startRequested), [startRequested]);
  const earlyHandled = useRef(false);
  useEffect(() => {
    if (earlyImport && !earlyHandled.current) {
      earlyHandled.current = true;
      startRequested(earlyImport);
    }
  }, [earlyImport, startRequested]);

  return (
    <>
      {view && !minimized && view.kind !== 'pipeline' && (
        <SoundImportWindow
          view={view}
          controlFailed={imports.controlFailed}
          onPause={imports.pauseSoundImport}
          onAbort={imports.abortSoundImport}
          onMinimize={() => imports.setMinimized(true)}
        />
      )}
      {choice && <ImportDatabaseChoice choice={choice} onChoose={(database) => void beginSoundImport(choice.paths, database)} onCancel={() => imports.setChoice(null)} />}
      <ImportTaskList />
    </>
  );
}
