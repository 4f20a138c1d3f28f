import { act, cleanup, renderHook } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { SoundRow } from './soundRow';
import { useSoundColumnLayout } from './useSoundColumnLayout';

const row = (id: string, name: string) => ({ id, name, path: `/lib/${name}`, duration: '0:01', sampleRate: '48000', channels: '2', score: '', tags: [], tableMetadata: {} }) as unknown as SoundRow;
const shortRows = [row('1', 'Hit.wav')];
const longRows = [row('2', `${'Long name '.repeat(4)}.wav`)];

function render(rows: readonly SoundRow[]) {
  const nameWidths: number[] = [];
  const hook = renderHook(
    ({ shown }: { shown: readonly SoundRow[] }) => {
      const layout = useSoundColumnLayout(shown);
      useLayoutEffect(() => {
        nameWidths.push(layout.soundColWidths.name ?? 0);
      });
      return layout;
    },
    { initialProps: { shown: rows } },
  );
  return { hook, nameWidths };
}

describe('useSoundColumnLayout auto-resize', () => {
  beforeEach(() => localStorage.clear());
  afterEach(cleanup);

  it('fits the widths in the commit that shows new rows, not a commit later', () => {
    const { hook, nameWidths } = render([]);
    hook.rerender({ shown: longRows });
    hook.rerender({ shown: shortRows });
    // The model width, then 44 characters (349 px), then 7 characters (83 px).
    expect(nameWidths).toEqual([280, 349, 83]);
  });

  it('keeps the fitted widths when turned off and fits again when turned back on', () => {
    const { hook } = render(longRows);
    const fitted = hook.result.current.soundColWidths.name;
    act(() => hook.result.current.setSoundAutoResize(false));
    hook.rerender({ shown: shortRows });
    expect(hook.result.current.soundColWidths.name).toBe(fitted);
    act(() => hook.result.current.setSoundAutoResize(true));
    expect(hook.result.current.soundColWidths.name).toBe(83);
  });
});
