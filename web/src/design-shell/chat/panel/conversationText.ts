// "Select all" for the conversation: the text of the thread's copyable parts as highlight ranges,
// and the text a copy puts on the clipboard while they are selected.

export const chatTextHighlightName = 'chat-text-selection';

const excludedSelector = 'button, [role="button"], input, textarea, select, [hidden], [aria-hidden="true"]';

function shownUpTo(element: Element, thread: Element): boolean {
  for (let current: Element | null = element; current && current !== thread; current = current.parentElement) {
    const style = getComputedStyle(current);
    if (style.display === 'none' || style.visibility === 'hidden' || style.visibility === 'collapse') return false;
  }
  return true;
}

/** A range per text node that is not blank, lies in a copyable element and is shown. */
export function conversationTextRanges(thread: Element): Range[] {
  const ranges: Range[] = [];
  const walker = thread.ownerDocument.createTreeWalker(thread, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || (node.textContent ?? '').trim() === '') continue;
    if (!parent.closest('[data-chat-copyable]') || parent.closest(excludedSelector)) continue;
    if (!shownUpTo(parent, thread)) continue;
    const range = thread.ownerDocument.createRange();
    range.selectNodeContents(node);
    ranges.push(range);
  }
  return ranges;
}

/** The texts of the outermost copyable elements, joined by an empty line. */
export function conversationCopyText(thread: Element): string {
  const outermost = [...thread.querySelectorAll('[data-chat-copyable]')].filter((element) => !element.parentElement?.closest('[data-chat-copyable]'));
  return outermost
    .map((element) => (element.textContent ?? '').trim())
    .filter((text) => text !== '')
    .join('\n\n');
}

interface HighlightRegistry {
  set(name: string, highlight: unknown): void;
  delete(name: string): void;
}
type HighlightConstructor = new (...ranges: Range[]) => unknown;

const highlightApi = (): { registry: HighlightRegistry; Highlight: HighlightConstructor } | null => {
  const registry = (globalThis.CSS as unknown as { highlights?: HighlightRegistry } | undefined)?.highlights;
  const Highlight = (globalThis as unknown as { Highlight?: HighlightConstructor }).Highlight;
  return registry && Highlight ? { registry, Highlight } : null;
};

export const supportsTextHighlights = (): boolean => highlightApi() !== null;

export function showConversationHighlight(ranges: Range[]): void {
  const api = highlightApi();
  api?.registry.set(chatTextHighlightName, new api.Highlight(...ranges));
}

export function clearConversationHighlight(): void {
  highlightApi()?.registry.delete(chatTextHighlightName);
}
