// Modal dialogs open over a page. While one is open, what lies behind it stays still: the page's
// command chords are not dispatched (see CommandProvider), and Escape reaches only the topmost
// dialog that asks for it, never a panel or a command behind.
import { useEffect, useRef, type RefObject } from 'react';

interface OpenDialog {
  /** The dialog's element, when known: a dialog inside a hidden module does not count. */
  element: RefObject<HTMLElement | null> | undefined;
}

const openDialogs: OpenDialog[] = [];

const shown = (dialog: OpenDialog): boolean => !dialog.element?.current?.closest('[hidden]');

/** Whether any modal dialog of this page is open (and not inside a hidden module). */
export function isModalDialogOpen(): boolean {
  return openDialogs.some(shown);
}

/**
 * Marks the calling component as an open modal dialog for its lifetime. With `onEscape`, an Escape
 * pressed anywhere in the window while this dialog is the topmost one calls it and goes no further;
 * without it, the dialog handles Escape itself. `element`, the dialog's element, lets a dialog that
 * stays mounted in a hidden module stop counting while the module is hidden.
 */
export function useModalDialog(onEscape?: () => void, element?: RefObject<HTMLElement | null>): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    // A ref object stays the same for the component's life.
    const dialog: OpenDialog = { element };
    openDialogs.push(dialog);
    const onKeyDown = (event: KeyboardEvent) => {
      const escape = latest.current;
      if (event.key !== 'Escape' || !escape || openDialogs.filter(shown).at(-1) !== dialog) return;
      event.preventDefault();
      event.stopPropagation();
      escape();
    };
    window.addEventListener('keydown', onKeyDown, { capture: true });
    return () => {
      window.removeEventListener('keydown', onKeyDown, { capture: true });
      const index = openDialogs.indexOf(dialog);
      if (index >= 0) openDialogs.splice(index, 1);
    };
  }, []);
}
