import { describe, expect, it } from 'vitest';
import { speedToPlaybackRate } from './playbackRate';
import { readPlayheadPercent, scrollToZoomAnchor } from './playheadPosition';
import { sliderValueAt, sliderValueForKey } from './sliderValue';

describe('slider values', () => {
  const range = { min: 0, max: 100, step: 5 };
  it.each<[number, number]>([
    [0.43, 45],
    [0.42, 40],
    [-1, 0],
    [2, 100],
  ])('at %s of the track: %s', (share, value) => {
    expect(sliderValueAt(share, range)).toBe(value);
  });

  it('counts steps from the minimum and keeps decimal steps clean', () => {
    expect(sliderValueAt(0.5, { min: 3, max: 10, step: 2 })).toBe(7);
    expect(sliderValueAt(0.3, { min: 0, max: 1, step: 0.1 })).toBe(0.3);
  });

  it.each<[string, number, number | null]>([
    ['Home', 40, 0],
    ['End', 40, 100],
    ['ArrowLeft', 40, 35],
    ['ArrowDown', 0, 0],
    ['ArrowUp', 100, 100],
    ['ArrowRight', 40, 45],
    ['Enter', 40, null],
  ])('%s from %s', (key, value, expected) => {
    expect(sliderValueForKey(key, value, range)).toBe(expected);
  });
});

describe('speed to playback rate', () => {
  it.each<[number, number]>([
    [0, 0.5],
    [25, 0.75],
    [50, 1],
    [75, 1.5],
    [100, 2],
    [150, 2],
    [-4, 0.5],
  ])('%s', (speed, rate) => {
    expect(speedToPlaybackRate(speed)).toBe(rate);
  });
});

describe('playhead and zoom', () => {
  it.each<[string | null, number]>([
    ['42.5%', 42.5],
    ['130', 100],
    ['-2', 0],
    ['abc', 0],
    [null, 0],
  ])('reads the playhead variable %s', (value, percent) => {
    const element = document.createElement('div');
    if (value !== null) element.style.setProperty('--ds-playhead-left', value);
    expect(readPlayheadPercent(element)).toBe(percent);
  });

  it.each<[number, number, number, number, number]>([
    [400, 3, 50, 100, 500],
    [400, 3, 0, 100, 0],
    [400, 3, 100, 0, 800],
    [400, 1, 50, 100, 0],
    [0, 3, 50, 100, 0],
  ])('width %s, zoom %s, %s %% at %s px scrolls to %s', (clientWidth, zoom, percent, anchor, expected) => {
    const scroller = { clientWidth, scrollLeft: 77 };
    scrollToZoomAnchor(scroller, zoom, percent, anchor);
    expect(scroller.scrollLeft).toBe(expected);
  });
});
