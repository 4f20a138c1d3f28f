// What the database menu and rename field do to a sound database: scan its sources, rename it,
// remove it (its index only). Each failure is one toast.
import { useCallback } from 'react';
import { emitPageEvent, pageEvents, useLang } from '../../desktopShell';
import { fetchSoundSources } from '../soundLibrary/soundLibraryApi';
import { useDeleteSoundDatabase, useRenameSoundDatabase } from '../soundLibrary/soundLibraryQueries';
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import { failureMessage, sidebarFailures } from './sidebarMessages';
import { entryLabel } from './sidebarTreeModel';

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

export function useDatabaseOperations(dropFromScope: (id: number) => void) {
  const { t } = useLang();
  const renameDatabase = useRenameSoundDatabase();
  const removeDatabase = useDeleteSoundDatabase();

  const scanDatabase = useCallback(
    async (database: SoundDatabase) => {
      try {
        const { roots } = await fetchSoundSources(database.id);
        const paths = (Array.isArray(roots) ? roots : []).filter((root): root is string => typeof root === 'string').map((root) => root.trim()).filter(Boolean);
        if (paths.length === 0) {
          toast(sidebarFailures.scanWithoutSources);
          return;
        }
        emitPageEvent(pageEvents.soundImportStart, { paths, databaseId: database.id, databaseName: database.name, assetCount: database.asset_count });
        toast(`${t('dbMenuScan')}: ${entryLabel('database', database.name)}`);
      } catch (error) {
        toast(failureMessage(error, sidebarFailures.scan));
      }
    },
    [t],
  );

  const renameSoundDatabase = useCallback(
    (id: number, currentLabel: string, text: string) => {
      const name = text.trim();
      if (!name || name === currentLabel) return;
      renameDatabase.mutate({ databaseId: id, name }, { onError: (error) => toast(failureMessage(error, sidebarFailures.renameDatabase)) });
    },
    [renameDatabase],
  );

  const removeSoundDatabase = useCallback(
    (database: SoundDatabase) =>
      removeDatabase.mutate(database.id, {
        onSuccess: () => {
          dropFromScope(database.id);
          toast(`Database removed: ${entryLabel('database', database.name)}`);
        },
        onError: (error) => toast(failureMessage(error, sidebarFailures.removeDatabase)),
      }),
    [dropFromScope, removeDatabase],
  );

  return { scanDatabase, renameSoundDatabase, removeSoundDatabase };
}
