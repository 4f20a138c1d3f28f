const tiltVariables = ['--hover-tilt-x', '--hover-tilt-y', '--hover-light-x', '--hover-light-y'] as const;

/** Tilts a card slightly towards a mouse pointer and puts its highlight under it. */
export function applyHoverTilt(element: HTMLElement, event: { pointerType?: string; clientX: number; clientY: number }): void {
  if (event.pointerType !== undefined && event.pointerType !== 'mouse') return;
  const box = element.getBoundingClientRect();
  if (box.width === 0 || box.height === 0) return;
  const x = ((event.clientX - box.left) / box.width) * 2 - 1;
  const y = ((event.clientY - box.top) / box.height) * 2 - 1;
  element.style.setProperty('--hover-tilt-x', `${2.5 * y}deg`);
  element.style.setProperty('--hover-tilt-y', `${-2.5 * x}deg`);
  element.style.setProperty('--hover-light-x', `${(x + 1) * 50}%`);
  element.style.setProperty('--hover-light-y', `${(y + 1) * 50}%`);
}

export function resetHoverTilt(element: HTMLElement): void {
  for (const name of tiltVariables) element.style.removeProperty(name);
}
