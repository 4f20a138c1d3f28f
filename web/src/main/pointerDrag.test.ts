import { describe, expect, it, vi } from 'vitest';
import { followPointer, holdBodyCursor } from './pointerDrag';

const fire = (type: string) => window.dispatchEvent(new Event(type));

describe('followPointer', () => {
  it.each(['pointerup', 'pointercancel'])('reports moves until %s, then ends once and stops listening', (ending) => {
    const move = vi.fn();
    const end = vi.fn();
    followPointer(move, end);
    fire('pointermove');
    fire('pointermove');
    fire(ending);
    fire('pointermove');
    fire('pointerup');
    fire('pointercancel');
    expect(move).toHaveBeenCalledTimes(2);
    expect(end).toHaveBeenCalledTimes(1);
  });

  it('ends early and once when its stop function runs, however often', () => {
    const move = vi.fn();
    const end = vi.fn();
    const stop = followPointer(move, end);
    stop();
    stop();
    fire('pointermove');
    fire('pointerup');
    expect(move).not.toHaveBeenCalled();
    expect(end).toHaveBeenCalledTimes(1);
  });
});

describe('holdBodyCursor', () => {
  it('sets the cursor and blocks selection until released, then restores what was there', () => {
    document.body.style.cursor = 'wait';
    document.body.style.userSelect = 'text';
    const release = holdBodyCursor('col-resize');
    expect([document.body.style.cursor, document.body.style.userSelect]).toEqual(['col-resize', 'none']);
    release();
    expect([document.body.style.cursor, document.body.style.userSelect]).toEqual(['wait', 'text']);
  });
});
