// The Shortcuts tab's body: every command with its chords, searchable; a row records a new chord
// through the command system's capture mode, or goes back to its defaults, or is cleared. It edits
// only the working copy it is given.
import { useEffect, useRef, useState } from 'react';
import { useCommandSystem } from '../../design-shell/commands/CommandProvider';
import { chordFromKeyEvent, chordFromWheelEvent, formatChord } from '../../design-shell/commands/chords';
import { commandRegistry, findBindingConflict, resolveCommandBindings, type CommandDefinition, type ShortcutOverrides } from '../../design-shell/commands/commandRegistry';
import './ShortcutEditor.css';

type Lang = 'en' | 'zh';

export interface ShortcutEditorProps {
  lang: Lang;
  value: ShortcutOverrides;
  onChange: (next: ShortcutOverrides) => void;
}

const texts = {
  en: {
    search: 'Search shortcuts',
    recording: 'Press keys or scroll…',
    unassigned: 'Unassigned',
    reset: 'Default',
    clear: 'Clear',
    none: 'No matching shortcuts',
    note: 'Keyboard and wheel shortcuts are supported; Escape cancels and Backspace clears.',
    conflict: (chord: string, title: string) => `${chord} is already assigned to “${title}”.`,
  },
  zh: {
    search: '搜索快捷键',
    recording: '按键或滚动滚轮…',
    unassigned: '未分配',
    reset: '默认',
    clear: '清除',
    none: '没有匹配的快捷键',
    note: '可录制键盘或滚轮组合；Esc 取消，Backspace 清除。',
    conflict: (chord: string, title: string) => `${chord} 已分配给“${title}”。`,
  },
} as const;

/** Whether a command matches the (trimmed, lower-cased) filter by title, category or chord. */
export function commandMatches(command: CommandDefinition, filter: string, overrides: ShortcutOverrides): boolean {
  if (filter === '') return true;
  const chords = resolveCommandBindings(command.id, overrides);
  const haystack = [command.title.en, command.title.zh, command.category.en, command.category.zh, ...chords, ...chords.map((chord) => formatChord(chord))];
  return haystack.some((text) => text.toLowerCase().includes(filter));
}

const withEntry = (value: ShortcutOverrides, id: string, chords: readonly string[]): ShortcutOverrides => ({ ...value, [id]: chords });

export function ShortcutEditor({ lang, value, onChange }: ShortcutEditorProps) {
  const text = texts[lang];
  const { startCapture, stopCapture } = useCommandSystem();
  const [search, setSearch] = useState('');
  const [recording, setRecording] = useState<string | null>(null);
  const [error, setError] = useState('');
  // The capture callback reads the latest working copy and change callback.
  const latest = useRef({ value, onChange });
  latest.current = { value, onChange };

  const stopRecording = () => {
    stopCapture();
    setRecording(null);
  };

  // Leaving the tab or closing the panel ends a capture that is still running.
  useEffect(() => () => stopCapture(), [stopCapture]);

  const record = (command: CommandDefinition) => {
    setError('');
    setRecording(command.id);
    startCapture((event) => {
      const { value: current, onChange: change } = latest.current;
      if (event instanceof KeyboardEvent) {
        if (event.key === 'Escape') {
          stopRecording();
          return;
        }
        if ((event.key === 'Backspace' || event.key === 'Delete') && !event.ctrlKey && !event.metaKey && !event.altKey) {
          change(withEntry(current, command.id, []));
          stopRecording();
          return;
        }
      }
      const chord = event instanceof KeyboardEvent ? chordFromKeyEvent(event) : chordFromWheelEvent(event);
      if (chord === null) return;
      const other = findBindingConflict(command.id, chord, current);
      if (other) {
        setError(text.conflict(formatChord(chord), other.title[lang]));
        stopRecording();
        return;
      }
      change(withEntry(current, command.id, [chord]));
      stopRecording();
    });
  };

  const filter = search.trim().toLowerCase();
  const listed = commandRegistry.filter((command) => commandMatches(command, filter, value));

  return (
    <div className="shortcut-editor">
      <input
        className="shortcut-search"
        type="search"
        value={search}
        placeholder={text.search}
        aria-label={text.search}
        onChange={(event) => setSearch(event.target.value)}
        onFocus={() => {
          if (recording !== null) stopRecording();
        }}
      />
      <ul className="shortcut-list">
        {listed.length === 0 ? (
          <li className="shortcut-row shortcut-empty" role="status">
            {text.none}
          </li>
        ) : (
          listed.map((command) => {
            const chords = resolveCommandBindings(command.id, value);
            const isRecording = recording === command.id;
            const hint = chords.length > 0 ? chords.map((chord) => formatChord(chord)).join(' / ') : text.unassigned;
            return (
              <li key={command.id} className="shortcut-row" data-command={command.id}>
                <div className="shortcut-title">
                  <span>{command.title[lang]}</span>
                  <small>{command.category[lang]}</small>
                </div>
                <button type="button" className={`shortcut-key${isRecording ? ' recording' : ''}`} onClick={() => record(command)}>
                  {isRecording ? text.recording : hint}
                </button>
                <button
                  type="button"
                  className="shortcut-text-button"
                  disabled={!Object.hasOwn(value, command.id)}
                  onClick={() => {
                    const { [command.id]: _removed, ...rest } = value;
                    onChange(rest);
                    setError('');
                  }}
                >
                  {text.reset}
                </button>
                <button type="button" className="shortcut-text-button" disabled={chords.length === 0} onClick={() => onChange(withEntry(value, command.id, []))}>
                  {text.clear}
                </button>
              </li>
            );
          })
        )}
      </ul>
      {error !== '' && (
        <p className="shortcut-error" role="alert">
          {error}
        </p>
      )}
      <p className="shortcut-note">{text.note}</p>
    </div>
  );
}
