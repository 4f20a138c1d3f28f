import { describe, expect, it } from 'vitest';
import { shouldShowRecall } from './useRecallBar';

describe('filter recall bar', () => {
  it.each([
    ['closed panel', false, 400, -500, 100, false, false],
    ['not scrolled', true, 0, -500, 100, false, false],
    ['panel still in view', true, 50, 200, 100, false, false],
    ['panel 27 px below the top', true, 300, 127, 100, false, true],
    ['panel 28 px below the top', true, 300, 128, 100, false, false],
    ['kept while within 72 px once shown', true, 300, 171, 100, true, true],
    ['hidden again past 72 px', true, 300, 172, 100, true, false],
  ])('%s', (_, open, scrollTop, panelBottom, containerTop, shown, expected) => {
    expect(shouldShowRecall(open, scrollTop, panelBottom, containerTop, shown)).toBe(expected);
  });
});
