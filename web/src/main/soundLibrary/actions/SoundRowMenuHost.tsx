// Builds the row menu from the selection, the playlists and the running actions, and runs choices.
import { useCommandSystem } from '../../../design-shell/commands/CommandProvider';
import { useLang } from '../../../desktopShell';
import { useAssetsSummary } from '../../sidebar/assetsQueries';
import { playlistSubmenuItems } from '../playlistSubmenu';
import type { SoundTableFontSize } from '../soundColumnLayout';
import { SoundRowMenu } from './SoundRowMenu';
import { fontSizeMenuItems, soundRowMenuItems, type SoundRowMenuAction } from './soundRowMenu';
import type { SoundActions } from './useSoundActions';

export interface SoundRowMenuHostProps {
  at: { x: number; y: number };
  selectedCount: number;
  playlistId: number | null;
  actions: SoundActions;
  fontSize: SoundTableFontSize;
  setFontSize: (size: SoundTableFontSize) => void;
  onClose: () => void;
}

export function SoundRowMenuHost({ at, selectedCount, playlistId, actions, fontSize, setFontSize, onClose }: SoundRowMenuHostProps) {
  const { t } = useLang();
  const { executeCommand, overrides } = useCommandSystem();
  const summary = useAssetsSummary();
  const items = soundRowMenuItems({
    selectedCount,
    desktopHost: actions.desktop,
    playlistTab: playlistId !== null,
    spotBusy: actions.spotBusy,
    sending: actions.busy.sending,
    renaming: actions.busy.renaming,
    removing: actions.busy.removing,
    t,
  });
  const playlistItems = playlistSubmenuItems({
    summary: summary.data,
    summaryFailed: summary.isError,
    activePlaylistId: playlistId,
    addRunning: actions.busy.adding,
    createRunning: actions.busy.creating,
    hasSelection: selectedCount > 0,
    t,
  });
  const runAction = (action: SoundRowMenuAction) => {
    if (action === 'send-folder') actions.sendToFolder();
    else setFontSize(action.slice('font-size-'.length) as SoundTableFontSize);
  };
  return (
    <SoundRowMenu
      x={at.x}
      y={at.y}
      items={items}
      playlistItems={playlistItems}
      fontSizeItems={fontSizeMenuItems(fontSize, t)}
      overrides={overrides}
      onCommand={(command) => void executeCommand(command)}
      onAction={runAction}
      onPlaylist={(item) => {
        if (item.id === 'playlist-new') actions.newPlaylist();
        else if (item.playlistId !== undefined) {
          const name = summary.data?.playlists.find((playlist) => playlist.id === item.playlistId)?.name ?? item.label;
          void actions.addToPlaylist({ id: item.playlistId, name });
        }
      }}
      onClose={onClose}
    />
  );
}
