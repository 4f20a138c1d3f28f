import { afterEach, describe, expect, it } from 'vitest';
import { errorMessageOr, isSoundLibraryActive } from './soundModuleHelpers';

afterEach(() => document.body.replaceChildren());

describe('sound module helpers', () => {
  it.each<[string | null, boolean]>([
    ['sound_library', true],
    ['project_library', false],
    [null, false],
  ])('the module cache showing %s', (module, active) => {
    const cache = document.createElement('div');
    cache.className = 'ds-module-cache';
    if (module) cache.setAttribute('data-active-module', module);
    document.body.appendChild(cache);
    expect(isSoundLibraryActive()).toBe(active);
  });

  it('is not active without a module cache', () => {
    expect(isSoundLibraryActive()).toBe(false);
  });

  it.each<[unknown, string]>([
    [new Error('Disk full'), 'Disk full'],
    [new Error(''), 'fallback'],
    ['Disk full', 'fallback'],
    [null, 'fallback'],
  ])('the text of %s', (error, text) => {
    expect(errorMessageOr(error, 'fallback')).toBe(text);
  });
});
