// Text that types itself out: every step adds a twentieth of it (at least one character), so any
// text is complete within 20 steps. Without animation, or under reduced motion, it shows whole.
import { useEffect, useMemo, useState } from 'react';
import { usePrefersReducedMotion } from './usePrefersReducedMotion';
import './TypewriterText.css';

export const typewriterStepMs = 24;
export const typewriterMaxSteps = 20;

/** Characters added per step for a text of `length` characters. */
export const typewriterStepSize = (length: number): number => Math.max(1, Math.ceil(length / typewriterMaxSteps));

export interface TypewriterTextProps {
  text: string;
  animate: boolean;
  /** Time between steps; tests pass their own. */
  stepMs?: number;
  className?: string;
}

export function TypewriterText({ text, animate, stepMs = typewriterStepMs, className }: TypewriterTextProps) {
  const reducedMotion = usePrefersReducedMotion();
  // Whole characters, so a pair of UTF-16 units never shows half.
  const characters = useMemo(() => Array.from(text), [text]);
  const whole = !animate || reducedMotion;
  const [shown, setShown] = useState(whole ? characters.length : 0);
  const visible = whole ? characters.length : Math.min(shown, characters.length);

  useEffect(() => {
    if (whole) {
      setShown(characters.length);
      return undefined;
    }
    const step = typewriterStepSize(characters.length);
    const timer = setInterval(() => {
      setShown((count) => {
        const next = Math.min(characters.length, Math.min(count, characters.length) + step);
        if (next >= characters.length) clearInterval(timer);
        return next;
      });
    }, stepMs);
    return () => clearInterval(timer);
    // Runs again only when the text, the mode or the pace change: a grown text goes on from where it was.
  }, [characters, whole, stepMs]);

  return (
    <span className={className ? `ds-typewriter ${className}` : 'ds-typewriter'} aria-label={text}>
      <span aria-hidden="true">{characters.slice(0, visible).join('')}</span>
    </span>
  );
}
