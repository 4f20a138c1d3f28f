// The handlers of the sound commands and the actions of the row menu: playlists, folder browse,
// reveal, rename, send to folder, spot, shuffle and the key moves.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useRef, useState } from 'react';
import { useCommandHandler } from '../../../design-shell/commands/CommandProvider';
import { openFileDialog } from '../../../design-shell/fileDialogs';
import { bridgeErrorMessage, suspendAudioPreview } from '../../../design-shell/sound';
import { learningFields, renderSoundForTransfer } from '../../../design-shell/transfer';
import { isDesktopHost, revealInFileManager } from '../../../desktopShell';
import { copyFilesToDirectory } from '../../../desktopShell/hostFileCommands';
import { addPlaylistAudio, createPlaylist, removePlaylistAudio } from '../../sidebar/assetsApi';
import { assetsKeys } from '../../sidebar/assetsQueries';
import { parentFolderCrumb, type PathCrumb } from '../selection/pathCrumbs';
import { randomShuffleSeed, shuffleSoundRows } from '../selection/shuffleSoundRows';
import { spotSoundsFallback, spottedSoundsMessage } from '../sendOut/sendOutMessages';
import type { SoundSelectionControls } from '../selection/useSoundSelection';
import { spotSoundsToReaper } from '../soundLibraryApi';
import { soundLibraryKeys, useRenameSoundFile } from '../soundLibraryQueries';
import { toSoundRow, type SoundRow } from '../soundRow';
import type { SoundTab } from '../soundTabs';
import { folderBrowsePatch } from './folderBrowse';
import { addSoundsToPlaylist, removeSoundsFromPlaylist } from './playlistMembership';
import { sendSoundsToFolder } from './sendToFolder';
import { showToast } from './showToast';
import { errorText } from './soundActionMessages';
import type { SoundTransportSeam } from './soundTransportSeam';

export interface SoundActionsOptions {
  active: boolean;
  lang: string;
  newTabName: string;
  tab: SoundTab;
  displayedRows: readonly SoundRow[];
  selectedSound: SoundRow | null;
  selection: SoundSelectionControls;
  transport: SoundTransportSeam;
  commitSoundTabPatch: (label: string, patch: Partial<SoundTab>) => void;
  updateActiveSoundTab: (patch: Partial<SoundTab>) => void;
  closeColumnMenu: () => void;
  /** Prompts for a text; null when cancelled. */
  prompt?: (title: string, defaultValue: string) => string | null;
}

const browserPrompt = (title: string, defaultValue: string): string | null => window.prompt(title, defaultValue);

export function useSoundActions(options: SoundActionsOptions) {
  const { active, tab, displayedRows, selectedSound, selection, transport } = options;
  const queryClient = useQueryClient();
  const renameMutation = useRenameSoundFile();
  const [busy, setBusy] = useState({ adding: false, creating: false, removing: false, renaming: false, sending: false, spotting: false });
  const busyRef = useRef(busy);
  busyRef.current = busy;
  const setFlag = (flag: keyof typeof busy, value: boolean) => {
    busyRef.current = { ...busyRef.current, [flag]: value };
    setBusy(busyRef.current);
  };
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const prompt = options.prompt ?? browserPrompt;

  const rows = selection.selectedRows;
  const one = rows.length === 1 ? (rows[0] as SoundRow) : null;
  const focused = () => selection.focusedRef.current;
  const isActive = () => active;
  const desktop = isDesktopHost();
  const assetIds = (list: readonly SoundRow[]) => list.map((row) => Number(row.id));

  const refreshPlaylists = () => {
    void queryClient.invalidateQueries({ queryKey: assetsKeys.summary });
    void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.searchAll });
  };

  const addToPlaylist = useCallback(
    async (playlist: { id: number; name: string }) => {
      const list = selection.selectedRows;
      if (list.length === 0 || playlist.id === optionsRef.current.tab.playlistId || busyRef.current.adding) return;
      setFlag('adding', true);
      try {
        const { message } = await addSoundsToPlaylist(assetIds(list), playlist, addPlaylistAudio);
        showToast(message);
        refreshPlaylists();
      } finally {
        setFlag('adding', false);
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [selection.selectedRows],
  );

  const newPlaylist = async () => {
    const list = selection.selectedRows;
    if (list.length === 0 || busyRef.current.creating) return;
    const answer = prompt('New playlist name', 'New Playlist')?.trim();
    if (!answer) return;
    setFlag('creating', true);
    try {
      const { playlist } = await createPlaylist(answer, null);
      const { message } = await addSoundsToPlaylist(assetIds(list), { id: playlist.id, name: playlist.name }, addPlaylistAudio);
      showToast(message);
    } catch (error) {
      showToast(errorText(error, 'Could not create the playlist.'));
    } finally {
      refreshPlaylists();
      setFlag('creating', false);
    }
  };

  const removeFromPlaylist = async () => {
    const playlistId = tab.playlistId;
    if (playlistId === null || rows.length === 0 || busyRef.current.removing) return;
    setFlag('removing', true);
    try {
      const { run, message } = await removeSoundsFromPlaylist(assetIds(rows), playlistId, removePlaylistAudio);
      if (run.done > 0) selection.apply({ selectedSound: null, selectedKeys: new Set(), anchorIndex: 0 });
      showToast(message);
      refreshPlaylists();
    } finally {
      setFlag('removing', false);
    }
  };

  const browseCrumb = useCallback(
    (crumb: PathCrumb) => {
      selection.apply({ selectedSound: optionsRef.current.selectedSound, selectedKeys: new Set(), anchorIndex: 0 });
      optionsRef.current.commitSoundTabPatch('Open sound folder', folderBrowsePatch(crumb, optionsRef.current.newTabName));
    },
    [selection],
  );

  const browseFolder = () => {
    if (!one) return;
    const crumb = parentFolderCrumb(one.path, one.name);
    if (!crumb) {
      showToast('This audio file does not have a browsable parent folder.');
      return;
    }
    browseCrumb(crumb);
  };

  const reveal = async () => {
    if (!one?.path) return;
    try {
      await revealInFileManager(one.path);
      showToast(`Revealed ${one.name} in File Explorer.`);
    } catch (error) {
      showToast(errorText(error, 'Could not reveal the audio file.'));
    }
  };

  const rename = async () => {
    if (!one || busyRef.current.renaming) return;
    const answer = prompt('Rename audio file', one.name);
    const name = answer?.trim() ?? '';
    if (!name || name === one.name) return;
    setFlag('renaming', true);
    try {
      const answerBody = await renameMutation.mutateAsync({ assetId: Number(one.id), name });
      const renamed = answerBody.asset ? toSoundRow(answerBody.asset) : { ...one, name };
      selection.apply({ selectedSound: renamed, selectedKeys: new Set([renamed.id]), anchorIndex: selection.selectionRef.current.anchorIndex });
      showToast(`Renamed to ${name}.`);
    } catch (error) {
      showToast(errorText(error, 'Could not rename the audio file.'));
    } finally {
      setFlag('renaming', false);
    }
  };

  const sendToFolder = async () => {
    const list = selection.selectedRows;
    if (list.length === 0 || !isDesktopHost() || busyRef.current.sending) return;
    setFlag('sending', true);
    try {
      const { fullSoundVariantEnabled, renderOptions } = optionsRef.current.transport;
      const message = await sendSoundsToFolder(list, {
        chooseFolder: () => openFileDialog({ directory: true, multiple: false, title: 'Send audio to folder' }),
        render: fullSoundVariantEnabled ? async (assetId) => (await renderSoundForTransfer(assetId, renderOptions)).path : null,
        copy: copyFilesToDirectory,
      });
      if (message) showToast(message);
    } finally {
      setFlag('sending', false);
    }
  };

  // A waveform selection is spotted instead of the rows, through the page's one DAW transfer.
  const spotBusy = transport.waveformSelection ? transport.sendOut.phase !== 'idle' : busy.spotting;
  const spot = async () => {
    const { lang } = optionsRef.current;
    const { waveformSelection, sendOut, renderOptions } = optionsRef.current.transport;
    if (waveformSelection) {
      if (sendOut.phase === 'idle') await sendOut.spotSelection(waveformSelection);
      return;
    }
    const ids = [...new Set(assetIds(selection.selectedRows))];
    if (ids.length === 0 || busyRef.current.spotting) return;
    setFlag('spotting', true);
    try {
      const answer = await spotSoundsToReaper({ assetIds: ids, ...renderOptions, ...learningFields(sendOut.learningFor(ids)) });
      suspendAudioPreview();
      void queryClient.invalidateQueries({ queryKey: soundLibraryKeys.searchAll, refetchType: 'none' });
      showToast(spottedSoundsMessage(lang, typeof answer.imported === 'number' ? answer.imported : ids.length));
    } catch (error) {
      showToast(bridgeErrorMessage(error, lang, spotSoundsFallback(lang)));
    } finally {
      setFlag('spotting', false);
    }
  };

  const shuffle = () => {
    optionsRef.current.closeColumnMenu();
    const list = optionsRef.current.displayedRows;
    if (list.length === 0) return;
    const seed = randomShuffleSeed();
    const shuffled = shuffleSoundRows(list, seed);
    const first = shuffled[0] as SoundRow;
    selection.apply({ selectedSound: first, selectedKeys: new Set([first.id]), anchorIndex: 0 });
    selection.setScrollRequest({ index: 0 });
    optionsRef.current.updateActiveSoundTab({ resultRows: shuffled, shuffleSeed: seed, sortBy: null });
  };

  useCommandHandler('sounds.results.selectAll', { run: selection.selectAll, active: isActive, enabled: () => focused() && displayedRows.length > 0 });
  useCommandHandler('sounds.results.shuffle', { run: shuffle, active: isActive });
  useCommandHandler('sounds.selection.previous', { run: () => selection.move(-1), active: isActive, enabled: () => focused() && displayedRows.length > 0 });
  useCommandHandler('sounds.selection.next', { run: () => selection.move(1), active: isActive, enabled: () => focused() && displayedRows.length > 0 });
  useCommandHandler('sounds.folder.browse', { run: browseFolder, active: isActive, enabled: () => focused() && one !== null });
  useCommandHandler('sounds.file.reveal', { run: () => void reveal(), active: isActive, enabled: () => focused() && isDesktopHost() && one !== null });
  useCommandHandler('sounds.file.rename', { run: () => void rename(), active: isActive, enabled: () => focused() && one !== null && !busyRef.current.renaming });
  useCommandHandler('sounds.playlist.remove', {
    run: () => void removeFromPlaylist(),
    active: isActive,
    enabled: () => focused() && tab.playlistId !== null && rows.length > 0 && !busyRef.current.removing,
  });
  useCommandHandler('sounds.session.spot', { run: () => void spot(), active: isActive, enabled: () => rows.length > 0 && !spotBusy });

  // Find similar runs through the transport's parts; the take recorder handles its own commands.
  const similar = transport.findSimilar;
  useCommandHandler('sounds.similar.findSelected', {
    run: () => {
      if (!selectedSound) showToast('Select a sound first.');
      else similar?.findSelected(selectedSound);
    },
    active: isActive,
    enabled: () => similar !== null && focused() && selectedSound !== null && !similar.running,
  });
  useCommandHandler('sounds.similar.searchCurrentSource', {
    run: () => similar?.searchCurrentSource(),
    active: isActive,
    enabled: () => similar !== null && !similar.running && (similar.source === 'daw' || selectedSound !== null),
  });
  useCommandHandler('sounds.similar.toggleSource', { run: () => similar?.toggleSource(), active: isActive, enabled: () => similar !== null });

  return {
    busy,
    spotBusy,
    desktop,
    addToPlaylist,
    newPlaylist: () => void newPlaylist(),
    sendToFolder: () => void sendToFolder(),
    browseCrumb,
  };
}

export type SoundActions = ReturnType<typeof useSoundActions>;
