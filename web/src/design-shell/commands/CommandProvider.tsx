// The command system of a page: listens to every key press and wheel turn of the window, turns it
// into a chord, finds the first command the chord triggers here and runs its usable handler.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { chordFromKeyEvent, chordFromWheelEvent, isEditableTarget } from './chords';
import { commandRegistry, resolveCommandBindings, type Chord, type ShortcutOverrides } from './commandRegistry';
import { isModalDialogOpen } from '../modalDialogs';

type Flag = boolean | (() => boolean);

export interface CommandHandler {
  run: () => unknown;
  /** The registering view is the one the user works in; absent = true. */
  active?: Flag;
  /** The command can be performed now; absent = true. */
  enabled?: Flag;
}

export type CaptureCallback = (event: KeyboardEvent | WheelEvent) => void;

export interface CommandSystem {
  capturing: boolean;
  executeCommand: (id: string) => Promise<boolean>;
  overrides: ShortcutOverrides;
  registerHandler: (id: string, handler: CommandHandler) => () => void;
  replaceOverrides: (overrides: ShortcutOverrides) => void;
  startCapture: (callback: CaptureCallback) => void;
  stopCapture: () => void;
}

export interface CommandProviderProps {
  activeModule: string;
  preferencesOpen: boolean;
  loadedOverrides?: ShortcutOverrides;
  children: ReactNode;
}

const readFlag = (flag: Flag | undefined) => (typeof flag === 'function' ? flag() : (flag ?? true));
const isUsable = (handler: CommandHandler) => readFlag(handler.active) && readFlag(handler.enabled);

type HandlerTable = Map<string, Map<symbol, CommandHandler>>;

/** The newest registered handler that is both active and enabled. */
function usableHandler(table: HandlerTable, id: string): CommandHandler | undefined {
  const handlers = [...(table.get(id)?.values() ?? [])];
  for (let index = handlers.length - 1; index >= 0; index -= 1) {
    const handler = handlers[index];
    if (handler && isUsable(handler)) return handler;
  }
  return undefined;
}

interface DispatchSituation {
  table: HandlerTable;
  overrides: ShortcutOverrides;
  activeModule: string;
}

/** The first command in registry order that this chord triggers for this event, with its handler. */
export function findDispatchTarget(
  chord: Chord,
  event: { repeat: boolean; target: EventTarget | null },
  { table, overrides, activeModule }: DispatchSituation,
): { id: string; handler: CommandHandler } | null {
  for (const command of commandRegistry) {
    if (command.scope === 'global') continue;
    if (!resolveCommandBindings(command.id, overrides).includes(chord)) continue;
    if (command.scope.startsWith('module:') && command.scope !== `module:${activeModule}`) continue;
    if (event.repeat && !command.allowRepeat) continue;
    if (!command.allowInEditable && isEditableTarget(event.target)) continue;
    const handler = usableHandler(table, command.id);
    if (handler) return { id: command.id, handler };
  }
  return null;
}

const CommandContext = createContext<CommandSystem | null>(null);

export function CommandProvider({ activeModule, preferencesOpen, loadedOverrides, children }: CommandProviderProps) {
  const tableRef = useRef<HandlerTable>(new Map());
  const captureRef = useRef<CaptureCallback | null>(null);
  const [capturing, setCapturing] = useState(false);
  const [overrides, setOverrides] = useState<ShortcutOverrides>(() => loadedOverrides ?? {});

  useEffect(() => {
    if (loadedOverrides) setOverrides(loadedOverrides);
  }, [loadedOverrides]);

  const registerHandler = useCallback((id: string, handler: CommandHandler) => {
    const token = Symbol(id);
    const table = tableRef.current;
    const handlers = table.get(id) ?? new Map<symbol, CommandHandler>();
    handlers.set(token, handler);
    table.set(id, handlers);
    return () => {
      const current = table.get(id);
      if (!current?.delete(token)) return;
      if (current.size === 0) table.delete(id);
    };
  }, []);

  const executeCommand = useCallback(async (id: string) => {
    const handler = usableHandler(tableRef.current, id);
    if (!handler) return false;
    await handler.run();
    return true;
  }, []);

  const startCapture = useCallback((callback: CaptureCallback) => {
    captureRef.current = callback;
    setCapturing(true);
  }, []);

  const stopCapture = useCallback(() => {
    captureRef.current = null;
    setCapturing(false);
  }, []);

  const replaceOverrides = useCallback((next: ShortcutOverrides) => setOverrides(next), []);

  useEffect(() => {
    const dispatch = (chord: Chord | null, event: KeyboardEvent | WheelEvent, repeat: boolean) => {
      if (preferencesOpen || event.defaultPrevented || chord === null) return;
      const target = findDispatchTarget(chord, { repeat, target: event.target }, { table: tableRef.current, overrides, activeModule });
      if (!target) return;
      event.preventDefault();
      event.stopPropagation();
      // Started and not awaited: a failing handler surfaces as the page's unhandled rejection.
      void executeCommand(target.id);
    };
    // A modal dialog over the page keeps what lies behind it still, the shortcut editor's
    // recording included: the keys and the wheel are the dialog's.
    const onKeyDown = (event: KeyboardEvent) => {
      if (isModalDialogOpen()) return;
      const capture = captureRef.current;
      if (capture) {
        event.preventDefault();
        event.stopImmediatePropagation();
        if (!event.repeat && !event.isComposing) capture(event);
        return;
      }
      if (preferencesOpen || event.defaultPrevented || event.isComposing) return;
      dispatch(chordFromKeyEvent(event), event, event.repeat);
    };
    const onWheel = (event: WheelEvent) => {
      if (isModalDialogOpen()) return;
      const capture = captureRef.current;
      if (capture) {
        event.preventDefault();
        event.stopImmediatePropagation();
        capture(event);
        return;
      }
      dispatch(chordFromWheelEvent(event), event, false);
    };
    window.addEventListener('keydown', onKeyDown, { capture: true });
    window.addEventListener('wheel', onWheel, { capture: true, passive: false });
    return () => {
      window.removeEventListener('keydown', onKeyDown, { capture: true });
      window.removeEventListener('wheel', onWheel, { capture: true });
    };
  }, [activeModule, executeCommand, overrides, preferencesOpen]);

  const value = useMemo<CommandSystem>(
    () => ({ capturing, executeCommand, overrides, registerHandler, replaceOverrides, startCapture, stopCapture }),
    [capturing, executeCommand, overrides, registerHandler, replaceOverrides, startCapture, stopCapture],
  );
  return <CommandContext.Provider value={value}>{children}</CommandContext.Provider>;
}

export function useCommandSystem(): CommandSystem {
  const system = useContext(CommandContext);
  if (!system) throw new Error('useCommandSystem must be used inside CommandProvider');
  return system;
}

/** Registers a handler for the component's lifetime; it always runs the latest render's closures. */
export function useCommandHandler(commandId: string, options: CommandHandler): void {
  const { registerHandler } = useCommandSystem();
  const latest = useRef(options);
  latest.current = options;
  useEffect(
    () =>
      registerHandler(commandId, {
        run: () => latest.current.run(),
        active: () => readFlag(latest.current.active),
        enabled: () => readFlag(latest.current.enabled),
      }),
    [commandId, registerHandler],
  );
}
