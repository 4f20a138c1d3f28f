// Wrappers of the program's own native commands. Each calls its command once and passes the
// result, or the command's plain error text, through unchanged.
import { invoke } from './hostBridge';

/** Which desktop integrations are active. */
export interface ShellStatus {
  tray: boolean;
  /** The toggle-window chord as requested, or "" when none is registered. */
  globalShortcut: string;
  /** "ready", or "endpoints disabled" when no update endpoint is configured. */
  updater: string;
  singleInstance: boolean;
}

/** Command id → chord strings. */
export type GlobalShortcutOverrides = Record<string, string[]>;

export const getShellStatus = (): Promise<ShellStatus> => invoke<ShellStatus>('get_shell_status');

export const replaceGlobalShortcuts = (overrides: GlobalShortcutOverrides): Promise<ShellStatus> =>
  invoke<ShellStatus>('replace_global_shortcuts', { overrides });

/** `height` in logical pixels. */
export const trayMenuReady = (height: number): Promise<null> => invoke<null>('tray_menu_ready', { height });

export const trayMenuSetHeight = (height: number): Promise<null> => invoke<null>('tray_menu_set_height', { height });

export const trayMenuAction = (action: string, itemId?: string | null, itemLabel?: string | null): Promise<null> =>
  invoke<null>('tray_menu_action', { action, itemId, itemLabel });

export const openChatWindowCommand = (): Promise<unknown> => invoke('open_chat_window');

export type FeedbackKind = 'bug' | 'feature' | 'general';

/** Sends one feedback report; rejects with "FEEDBACK_INVALID", "FEEDBACK_UNAVAILABLE" or "FEEDBACK_SEND_FAILED". */
export const sendFeedback = (kind: FeedbackKind, subject: string, message: string): Promise<null> =>
  invoke<null>('send_feedback', { kind, subject, message });
