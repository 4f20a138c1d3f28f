import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';

/** Distance kept between a menu and the window's edges. */
export const contextMenuMargin = 8;

export function clampMenuCoordinate(requested: number, menuSize: number, windowSize: number): number {
  return Math.min(Math.max(requested, contextMenuMargin), Math.max(contextMenuMargin, windowSize - menuSize - contextMenuMargin));
}

export interface ContextMenuProps {
  children: ReactNode;
  className?: string;
  x: number;
  y: number;
}

/** A menu at a viewport point, moved before the first paint so that it stays inside the window. */
export function ContextMenu({ children, className, x, y }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ left: x, top: y });

  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) {
      setPosition((current) => (current.left === x && current.top === y ? current : { left: x, top: y }));
      return;
    }
    const box = element.getBoundingClientRect();
    const left = clampMenuCoordinate(x, box.width, window.innerWidth);
    const top = clampMenuCoordinate(y, box.height, window.innerHeight);
    setPosition((current) => (current.left === left && current.top === top ? current : { left, top }));
  }, [x, y]);

  return (
    <div ref={ref} role="menu" className={className} style={{ left: position.left, top: position.top }}>
      {children}
    </div>
  );
}
