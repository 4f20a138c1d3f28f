// Where attachments come from: files dropped on the composer, the desktop window's own file drops
// while the panel is shown (a drop on another module of the window is that module's), and the
// add-audio button (the host's open dialog, or a hidden file input in a browser). Every batch goes
// through the attachment rules; refusals are toasted.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { isDesktopHost } from '../../../desktopShell/hostBridge';
import { onCurrentWindowDragDrop } from '../../../desktopShell/currentWindow';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import { openFileDialog } from '../../fileDialogs';
import { audioExtensions, maxAttachments, mergeAttachments, type AttachmentSource, type AudioAttachment } from './audioAttachments';
import { panelTexts } from './panelTexts';
import { errorText } from './skillState';

export const audioInputAccept = audioExtensions.map((extension) => `.${extension}`).join(',');

export interface AudioSources {
  dropHint: boolean;
  setDropHint: (shown: boolean) => void;
  addSources: (sources: readonly AttachmentSource[]) => void;
  onDragOver: (event: DragEvent) => void;
  onDragLeave: () => void;
  onDrop: (event: DragEvent) => void;
  /** Opens the host dialog; false in a browser, where the caller clicks its file input. */
  openHostDialog: () => boolean;
}

const carriesFiles = (event: DragEvent): boolean => [...event.dataTransfer.types].includes('Files');

export function useAudioSources(
  lang: Lang,
  setAttachments: (update: (current: AudioAttachment[]) => AudioAttachment[]) => void,
  toast: (message: string) => void,
  enabled: boolean,
  /** The panel is the one shown in its window; the window's drops are ignored otherwise. */
  shown = true,
): AudioSources {
  const [dropHint, setDropHint] = useState(false);
  const texts = useRef(panelTexts[lang]);
  texts.current = panelTexts[lang];
  const toastRef = useRef(toast);
  toastRef.current = toast;

  const addSources = useCallback(
    (sources: readonly AttachmentSource[]) => {
      if (sources.length === 0) return;
      let refusals: string[] = [];
      setAttachments((current) => {
        const merged = mergeAttachments(current, sources);
        refusals = merged.refusals.map((refusal) => (refusal === 'notAudio' ? texts.current.onlyAudio : texts.current.tooMany(maxAttachments)));
        return merged.attachments;
      });
      refusals.forEach((message) => toastRef.current(message));
    },
    [setAttachments],
  );

  const enabledRef = useRef(enabled);
  enabledRef.current = enabled;
  useEffect(() => {
    if (!isDesktopHost() || !shown) return;
    let stop: (() => void) | null = null;
    let cancelled = false;
    void onCurrentWindowDragDrop((event) => {
      if (event.type === 'over' || event.type === 'enter') {
        setDropHint(enabledRef.current);
        return;
      }
      setDropHint(false);
      if (event.type === 'drop' && enabledRef.current) addSources(event.paths.map((path) => ({ path })));
    }).then((unlisten) => {
      if (cancelled) unlisten();
      else stop = unlisten;
    });
    return () => {
      cancelled = true;
      stop?.();
      setDropHint(false);
    };
  }, [addSources, shown]);

  const onDragOver = useCallback((event: DragEvent) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    setDropHint(true);
  }, []);
  const onDragLeave = useCallback(() => setDropHint(false), []);
  const onDrop = useCallback(
    (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      setDropHint(false);
      if (enabledRef.current) addSources([...event.dataTransfer.files].map((file) => ({ file })));
    },
    [addSources],
  );

  const openHostDialog = useCallback(() => {
    if (!isDesktopHost()) return false;
    void openFileDialog({
      directory: false,
      multiple: true,
      title: texts.current.dialogTitle,
      filters: [{ name: 'Audio', extensions: [...audioExtensions] }],
    }).then(
      (chosen) => {
        const paths = chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];
        addSources(paths.map((path) => ({ path })));
      },
      (error: unknown) => toastRef.current(errorText(error)),
    );
    return true;
  }, [addSources]);

  return { dropHint, setDropHint, addSources, onDragOver, onDragLeave, onDrop, openHostDialog };
}
