// The shared page module: the desktop host bridge and its wrappers, and the sidecar API client.
export {
  hostBridge,
  isDesktopHost,
  invoke,
  listen,
  desktopHostUnavailableMessage,
  type QuillarbyHostBridge,
} from './hostBridge';

export type { SidecarEndpoint } from './sidecarEndpoint';
export type { SidecarRequestOptions } from './sidecarClient';
export { ApiError, TransportError } from './sidecarErrors';
export {
  ensureSidecarEndpoint,
  currentSidecarEndpoint,
  resetSidecarEndpoint,
  sidecarFetch,
  sidecarJson,
  openSidecarSocket,
} from './sidecarApi';
export { retryOnceOnTransportError } from './retryOnceOnTransportError';
export { listenSidecarLifecycle, type SidecarLifecycleEvent } from './sidecarLifecycle';

export {
  listenCurrentWindow,
  emitToWindowByLabel,
  onCurrentWindowDragDrop,
  startDraggingCurrentWindow,
  minimizeCurrentWindow,
  toggleMaximizeCurrentWindow,
  closeCurrentWindow,
  hideCurrentWindow,
  type CurrentWindowDragDropEvent,
  type DragDropPosition,
} from './currentWindow';
export { openToolsInMainWindow } from './openToolsInMainWindow';
export {
  getShellStatus,
  replaceGlobalShortcuts,
  trayMenuReady,
  trayMenuSetHeight,
  trayMenuAction,
  openChatWindowCommand,
  sendFeedback,
  type FeedbackKind,
  type ShellStatus,
  type GlobalShortcutOverrides,
} from './nativeCommands';
export { openExternalUrl, revealInFileManager } from './opener';
export { dialogCommands, dragCommands } from './hostCommandNames';
export { startFileDragOut, type FileDragOutEvent, type FileDragOutOptions } from './fileDragOut';

export { i18nDictionary, type MessageKey } from './i18nDictionary';
export {
  isLang,
  langStorageKey,
  LanguageProvider,
  useLang,
  type Lang,
  type LangContextValue,
  type SetLangOptions,
} from './LanguageProvider';
export { readLocalStorage, writeLocalStorage } from './webStorage';
export {
  crossWindowMessage,
  crossWindowRequests,
  emitPageEvent,
  listenPageChannel,
  listenPageEvent,
  pageChannels,
  pageEvents,
  receivedFields,
  postToPageChannel,
  type CrossWindowRequestName,
  type CrossWindowRequestPayloads,
  type PageChannelMessages,
  type PageChannelName,
  type PageEventName,
  type PageEventPayloads,
  type Received,
} from './pageEvents';
