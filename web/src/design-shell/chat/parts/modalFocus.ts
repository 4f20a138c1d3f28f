// Focus handling of the chat's modal dialogs: the workbench behind them made inert, focus kept
// cycling inside the dialog, and given back when the dialog goes away.

/** The page's design shell element, else the body: where dialogs are placed. */
export function dialogHost(): HTMLElement {
  return document.querySelector<HTMLElement>('.design-shell') ?? document.body;
}

/** The enabled buttons of the dialog, in document order. */
export function enabledButtons(container: HTMLElement): HTMLButtonElement[] {
  return Array.from(container.querySelectorAll<HTMLButtonElement>('button')).filter((button) => !button.disabled);
}

/**
 * Moves focus for Tab (forward) or Shift+Tab (back) to the next enabled button, wrapping around;
 * focus outside the dialog goes to its first (or, backwards, last) button.
 */
export function cycleFocus(container: HTMLElement, backwards: boolean): void {
  const buttons = enabledButtons(container);
  if (buttons.length === 0) return;
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
  let next: number;
  if (at < 0) next = backwards ? buttons.length - 1 : 0;
  else next = (at + (backwards ? -1 : 1) + buttons.length) % buttons.length;
  buttons[next]?.focus();
}

/**
 * Makes the workbench (`.ds-workbench` inside the design shell) inert unless it already is, and
 * remembers what had focus. The returned function undoes only what it did and gives focus back.
 */
export function holdWorkbench(): () => void {
  const previousFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const workbench = dialogHost().querySelector<HTMLElement>('.ds-workbench') ?? document.querySelector<HTMLElement>('.ds-workbench');
  const madeInert = workbench !== null && !workbench.hasAttribute('inert');
  if (madeInert) workbench.setAttribute('inert', '');
  return () => {
    if (madeInert) workbench.removeAttribute('inert');
    if (previousFocus && previousFocus.isConnected) previousFocus.focus();
  };
}
