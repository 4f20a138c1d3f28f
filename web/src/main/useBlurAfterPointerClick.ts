import { useEffect } from 'react';

const controlSelector = [
  'button',
  'a[href]',
  ...['button', 'checkbox', 'radio', 'slider', 'switch', 'tab'].map((role) => `[role="${role}"]`),
  ...['button', 'checkbox', 'radio', 'range', 'reset', 'submit'].map((type) => `input[type="${type}"]`),
].join(', ');

/** A control clicked with the pointer gives the keyboard back, so command chords keep working. */
export function useBlurAfterPointerClick(): void {
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      if (event.detail === 0 || !(event.target instanceof Element)) return;
      const focused = document.activeElement;
      if (focused instanceof HTMLElement && focused.matches(controlSelector)) {
        focused.blur();
        return;
      }
      const control = event.target.closest(controlSelector);
      if (control instanceof HTMLElement) control.blur();
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, []);
}
