// The thread's "select all conversation text" command and the selection it shows: a custom
// highlight over the copyable text, copied as plain text, ended by focus moving, a pointer press,
// Escape or another chat.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useCommandHandler } from '../../commands/CommandProvider';
import { clearConversationHighlight, conversationCopyText, conversationTextRanges, showConversationHighlight, supportsTextHighlights } from './conversationText';

const editableFocus = (): boolean => {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement)) return false;
  return (
    active.matches('input, textarea, select, [contenteditable=""], [contenteditable="true"], [role="textbox"]') ||
    active.isContentEditable ||
    active.closest('dialog, [role="dialog"], [role="alertdialog"]') !== null
  );
};

export function useConversationSelection(thread: RefObject<HTMLElement | null>, shownChatId: number | null, active: boolean): boolean {
  const [selected, setSelected] = useState(false);
  const selectedRef = useRef(false);
  selectedRef.current = selected;

  const end = useCallback(() => {
    if (!selectedRef.current) return;
    clearConversationHighlight();
    setSelected(false);
  }, []);

  useCommandHandler('chat.text.selectAll', {
    active: () => active,
    enabled: () => thread.current !== null && supportsTextHighlights() && !editableFocus(),
    run: () => {
      const element = thread.current;
      if (!element) return;
      window.getSelection()?.removeAllRanges();
      showConversationHighlight(conversationTextRanges(element));
      setSelected(true);
    },
  });

  useEffect(end, [shownChatId, end]);

  useEffect(() => {
    if (!selected) return;
    const onCopy = (event: ClipboardEvent) => {
      const element = thread.current;
      if (!element || !event.clipboardData) return;
      event.clipboardData.setData('text/plain', conversationCopyText(element));
      event.preventDefault();
    };
    const onPointerDown = (event: PointerEvent) => {
      const element = thread.current;
      const selection = window.getSelection();
      if (element && selection && event.target instanceof Node && element.contains(event.target)) selection.removeAllRanges();
      end();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') end();
    };
    document.addEventListener('copy', onCopy);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', end);
    return () => {
      document.removeEventListener('copy', onCopy);
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown, true);
      document.removeEventListener('focusin', end);
    };
  }, [selected, end, thread]);

  useEffect(() => () => clearConversationHighlight(), []);
  return selected;
}
