import { describe, expect, it } from 'vitest';
import { parseSidebarState } from './sidebarState';

describe('stored sidebar state', () => {
  it.each([
    ['{"open":true,"width":500}', { open: true, width: 380 }],
    ['{"open":false,"width":100}', { open: false, width: 220 }],
    ['{"open":"no","width":"300"}', { open: true, width: 274 }],
    ['not json', { open: true, width: 274 }],
    [null, { open: true, width: 274 }],
  ])('%j reads as %j', (stored, expected) => {
    expect(parseSidebarState(stored)).toEqual(expected);
  });
});
