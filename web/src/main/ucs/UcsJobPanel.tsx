// The UCS classification panel of the workbench: the start dialog for a database handed over from
// the sidebar, and the followed job's progress card and footer chip. Mounted for the whole life of
// the workbench, so a job is followed whichever module is shown.
import type { SoundDatabase } from '../soundLibrary/soundLibraryTypes';
import { UcsJobProgress } from './UcsJobProgress';
import { UcsStartDialog } from './UcsStartDialog';
import { useUcsJobFollowing } from './useUcsJobFollowing';
import './UcsJobPanel.css';

export interface UcsJobPanelProps {
  /** The database to classify (opens the start dialog), or null. */
  database: SoundDatabase | null;
  /** The footer's task area, where the collapsed chip goes; null when there is none. */
  collapsedContainer: HTMLElement | null;
  onClose: () => void;
}

export function UcsJobPanel({ database, collapsedContainer, onClose }: UcsJobPanelProps) {
  const following = useUcsJobFollowing();
  return (
    <>
      {database && <UcsStartDialog key={database.id} database={database} following={following} onClose={onClose} />}
      {following.followedId !== null && <UcsJobProgress key={following.followedId} jobId={following.followedId} following={following} collapsedContainer={collapsedContainer} />}
    </>
  );
}
