// Every name the pages talk through, with what it carries: the window events between modules of a
// page, the requests one window sends another, and the broadcast channels between windows. Code
// refers to a name through `pageEvents`, `crossWindowRequests` or `pageChannels`, never by its text.
//
// A payload type is what senders must give. Listeners get each declared field as `unknown`: any
// code on the page can send these events, so a listener checks what it uses.

import type { AssetDragPayload } from '../design-shell/sound/dragPayloads';

/** Window events; `undefined`: a plain event without detail. */
export interface PageEventPayloads {
  'quillarby:toast': { message: string };
  'quillarby:api-settings-changed': undefined;
  'quillarby:set-theme': { theme: 'dark' | 'light'; persist?: boolean };
  /** `accent` null with `persist` false: back to no accent (an undone preview). */
  'quillarby:set-accent': { accent: string | null; persist?: boolean };
  'quillarby:set-density': { density: 'roomy' | 'compact'; persist?: boolean };
  'quillarby:theme-changed': { theme: 'dark' | 'light' };
  'quillarby:accent-changed': { accent: string | null };
  'quillarby:set-lang': { lang: 'en' | 'zh' };
  'quillarby:auto-play-changed': { enabled: boolean };
  'quillarby:global-navigation': { label: string; changes: Array<{ scope: string; from: unknown; to: unknown }> };
  'quillarby:navigate-back': undefined;
  'quillarby:open-prefs': undefined;
  'quillarby:close-prefs': undefined;
  'quillarby:prefs-dirty-changed': { dirty: boolean };
  'quillarby:plugins-changed': undefined;
  'quillarby:toggle-inspector': undefined;
  'quillarby:suspend-audio-preview': undefined;
  'quillarby:preview-volume-changed': { scope: string; value: number };
  'quillarby:open-chat': { chatId: number };
  'quillarby:open-playlist': { playlistId: number; name: string };
  'quillarby:tray-open-sidebar-item': { kind: 'folder'; id: number };
  'quillarby:asset-drag-start': AssetDragPayload;
  'quillarby:asset-pointer-drag-move': { payload: AssetDragPayload; x: number; y: number };
  'quillarby:asset-pointer-drop': { payload: AssetDragPayload; x: number; y: number };
  'quillarby:asset-drag-end': undefined;
  'quillarby:chat-session-deleted': { chatId: number };
  'quillarby:chat-output-state': { chatId: number; active: boolean };
  'quillarby:sound-import-start': { paths: string[]; databaseId: number; databaseName: string; assetCount: number };
  /** From the footer and the import task popover to the import windows. */
  'quillarby:sound-import-control': { action: 'pause' | 'resume' | 'cancel' | 'restore'; jobId?: string | number };
  /** The import view the windows show now (an `ImportJobView`), or null. */
  'quillarby:sound-import-state': object | null;
  /** The views of every unfinished import-pipeline job. */
  'quillarby:sound-import-tasks': object[];
  'quillarby:open-import-tasks': undefined;
  /** A composition editor started playing; the chat's other previews stop their local state. */
  'quillarby:chat-audio-preview-claim': { compositionId: string };
}

export type PageEventName = keyof PageEventPayloads;

export const pageEvents = {
  toast: 'quillarby:toast',
  apiSettingsChanged: 'quillarby:api-settings-changed',
  setTheme: 'quillarby:set-theme',
  setAccent: 'quillarby:set-accent',
  setDensity: 'quillarby:set-density',
  themeChanged: 'quillarby:theme-changed',
  accentChanged: 'quillarby:accent-changed',
  setLang: 'quillarby:set-lang',
  autoPlayChanged: 'quillarby:auto-play-changed',
  globalNavigation: 'quillarby:global-navigation',
  navigateBack: 'quillarby:navigate-back',
  openPrefs: 'quillarby:open-prefs',
  closePrefs: 'quillarby:close-prefs',
  prefsDirtyChanged: 'quillarby:prefs-dirty-changed',
  pluginsChanged: 'quillarby:plugins-changed',
  toggleInspector: 'quillarby:toggle-inspector',
  suspendAudioPreview: 'quillarby:suspend-audio-preview',
  previewVolumeChanged: 'quillarby:preview-volume-changed',
  openChat: 'quillarby:open-chat',
  openPlaylist: 'quillarby:open-playlist',
  trayOpenSidebarItem: 'quillarby:tray-open-sidebar-item',
  assetDragStart: 'quillarby:asset-drag-start',
  assetPointerDragMove: 'quillarby:asset-pointer-drag-move',
  assetPointerDrop: 'quillarby:asset-pointer-drop',
  assetDragEnd: 'quillarby:asset-drag-end',
  chatSessionDeleted: 'quillarby:chat-session-deleted',
  chatOutputState: 'quillarby:chat-output-state',
  soundImportStart: 'quillarby:sound-import-start',
  soundImportControl: 'quillarby:sound-import-control',
  soundImportState: 'quillarby:sound-import-state',
  soundImportTasks: 'quillarby:sound-import-tasks',
  openImportTasks: 'quillarby:open-import-tasks',
  chatAudioPreviewClaim: 'quillarby:chat-audio-preview-claim',
} as const satisfies Record<string, PageEventName>;

/** Requests to the main window: a same-origin message `{ type, ...payload }` in a browser, a host event in the desktop host. */
export interface CrossWindowRequestPayloads {
  'quillarby:add-to-chat': { chatId: number };
  'quillarby:open-tools': Record<string, never>;
}

export type CrossWindowRequestName = keyof CrossWindowRequestPayloads;

export const crossWindowRequests = {
  addToChat: 'quillarby:add-to-chat',
  openTools: 'quillarby:open-tools',
} as const satisfies Record<string, CrossWindowRequestName>;

/** Broadcast channels between the windows, with the message each carries. */
export interface PageChannelMessages {
  'quillarby:appearance': { theme: 'dark' | 'light' };
  'quillarby:chat-sessions': { type: 'deleted'; chatId: number; origin: string };
  /** The update client's status, shared by every window that shows it. */
  'quillarby:updates-ui': { type: 'request' } | { type: 'status'; value: unknown };
}

export type PageChannelName = keyof PageChannelMessages;

export const pageChannels = {
  appearance: 'quillarby:appearance',
  chatSessions: 'quillarby:chat-sessions',
  updatesUi: 'quillarby:updates-ui',
} as const satisfies Record<string, PageChannelName>;

// Every declared name has its constant: a name missing from the tables above fails to compile here.
type Values<T> = T[keyof T];
type Unnamed =
  | Exclude<PageEventName, Values<typeof pageEvents>>
  | Exclude<CrossWindowRequestName, Values<typeof crossWindowRequests>>
  | Exclude<PageChannelName, Values<typeof pageChannels>>;
type IsTrue<Condition extends true> = Condition;
export type EveryNameHasAConstant = IsTrue<[Unnamed] extends [never] ? true : false>;

/** What a listener can rely on: the declared fields, each possibly missing or of another type. */
export type Received<Payload> = { readonly [Field in keyof Payload]?: unknown };

type WindowEventOf<Name extends PageEventName> = PageEventPayloads[Name] extends undefined
  ? Event
  : CustomEvent<Received<PageEventPayloads[Name]> | null>;
type PageWindowEventMap = { [Name in PageEventName]: WindowEventOf<Name> };

declare global {
  interface WindowEventMap extends PageWindowEventMap {}
}

// Not distributed over a union payload: a value of the whole union type can be sent.
type PayloadArguments<Payload> = [Payload] extends [undefined] ? [] : [payload: Payload];

/** Dispatches the event on the window: a plain event, or a custom event whose detail is the payload. */
export function emitPageEvent<Name extends PageEventName>(name: Name, ...payload: PayloadArguments<PageEventPayloads[Name]>): void {
  window.dispatchEvent(payload.length === 0 ? new Event(name) : new CustomEvent(name, { detail: payload[0] }));
}

/** The detail as an object of fields; a missing or non-object detail has none. */
export function receivedFields<Payload>(value: unknown): Received<Payload> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Received<Payload>) : {};
}

/** Calls `handler` with the payload of every such event until the returned function is called. */
export function listenPageEvent<Name extends PageEventName>(
  name: Name,
  handler: (payload: Received<PageEventPayloads[Name]>) => void,
): () => void {
  const listener = (event: Event) => handler(receivedFields(event instanceof CustomEvent ? (event.detail as unknown) : undefined));
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

/** Posts one message on the channel; does nothing where broadcast channels are missing or fail. */
export function postToPageChannel<Name extends PageChannelName>(name: Name, message: PageChannelMessages[Name]): void {
  if (typeof BroadcastChannel === 'undefined') return;
  try {
    const channel = new BroadcastChannel(name);
    channel.postMessage(message);
    channel.close();
  } catch {
    // A page without broadcast support simply does not announce.
  }
}

/** Calls `handler` with every message another window posts on the channel; returns the unsubscribe function. */
export function listenPageChannel<Name extends PageChannelName>(
  name: Name,
  handler: (message: Received<PageChannelMessages[Name]>) => void,
): () => void {
  if (typeof BroadcastChannel === 'undefined') return () => {};
  const channel = new BroadcastChannel(name);
  channel.onmessage = (event: MessageEvent<unknown>) => handler(receivedFields(event.data));
  return () => channel.close();
}

/** The same-origin window message that carries a request in a browser. */
export function crossWindowMessage<Name extends CrossWindowRequestName>(
  name: Name,
  payload: CrossWindowRequestPayloads[Name],
): { type: Name } & CrossWindowRequestPayloads[Name] {
  return { ...payload, type: name };
}
