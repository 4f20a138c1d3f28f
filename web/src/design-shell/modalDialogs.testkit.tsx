// What lies behind a modal dialog in tests: the page's command system with one command that a key
// typed anywhere reaches (Primary+F focuses the search, also from a text field), and a listener of
// the window as the preferences overlay has one for Escape. A modal dialog keeps both still.
import { fireEvent } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import { CommandProvider, useCommandHandler } from './commands/CommandProvider';

export interface PageBehindDialog {
  /** Commands that ran. */
  ran: string[];
  /** Keys that reached the window's own listener. */
  heard: string[];
  /** The dialog inside the page. */
  wrap: (dialog: ReactNode) => ReactElement;
  /** Presses Primary+F, then Escape, where the focus is (else on the body). */
  pressKeys: () => void;
  dispose: () => void;
}

const behindCommand = 'app.search.focus';

function BehindCommand({ ran }: { ran: string[] }) {
  useCommandHandler(behindCommand, { run: () => void ran.push(behindCommand) });
  return null;
}

export function pageBehindDialog(): PageBehindDialog {
  const ran: string[] = [];
  const heard: string[] = [];
  const listener = (event: KeyboardEvent) => heard.push(event.key);
  window.addEventListener('keydown', listener);
  const target = () => (document.activeElement instanceof HTMLElement ? document.activeElement : document.body);
  return {
    ran,
    heard,
    wrap: (dialog) => (
      <CommandProvider activeModule="sound_library" preferencesOpen={false}>
        <BehindCommand ran={ran} />
        {dialog}
      </CommandProvider>
    ),
    pressKeys: () => {
      fireEvent.keyDown(target(), { key: 'f', code: 'KeyF', ctrlKey: true });
      fireEvent.keyDown(target(), { key: 'Escape', code: 'Escape' });
    },
    dispose: () => window.removeEventListener('keydown', listener),
  };
}
