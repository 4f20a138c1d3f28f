// The inspector's scrolling box: the root against which the Images tab decides what is near
// enough to load. The panel inside it grows with its content and never scrolls itself.
export const inspectorScrollAreaSelector = 'aside.sound-inspector';

export function inspectorScrollArea(element: Element): HTMLElement | null {
  return element.closest<HTMLElement>(inspectorScrollAreaSelector);
}
