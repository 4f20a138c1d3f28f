import { describe, expect, it } from 'vitest';
import { driveLabel, parentFolderCrumb, pathCrumbs } from './pathCrumbs';

describe('driveLabel', () => {
  it.each([
    ['c:', 'C'],
    ['d', 'D'],
    ['硬盘2', 'H2'],
    ['硬盘 ab3', 'Hab3'],
    ['Sounds', 'S'],
    ['资料 7 盘', 'D7'],
    ['资料', '资料'],
  ])('%s → %s', (text, label) => expect(driveLabel(text)).toBe(label));
});

describe('pathCrumbs', () => {
  it.each([
    {
      path: 'C:\\Sounds\\Rain\\drops.wav',
      crumbs: [
        { label: 'C', prefix: 'C:\\' },
        { label: 'Sounds', prefix: 'C:\\Sounds' },
        { label: 'Rain', prefix: 'C:\\Sounds\\Rain' },
        { label: 'drops.wav', current: true },
      ],
    },
    {
      path: '\\\\studio\\Sounds\\Foley\\step.wav',
      crumbs: [
        { label: 'S', prefix: '\\\\studio\\Sounds' },
        { label: 'Foley', prefix: '\\\\studio\\Sounds\\Foley' },
        { label: 'step.wav', current: true },
      ],
    },
    {
      path: '/home/ann/lib/door.wav',
      crumbs: [
        { label: 'home', prefix: '/home' },
        { label: 'ann', prefix: '/home/ann' },
        { label: 'lib', prefix: '/home/ann/lib' },
        { label: 'door.wav', current: true },
      ],
    },
    {
      path: 'lib\\sub\\x.wav',
      crumbs: [
        { label: 'lib', prefix: 'lib' },
        { label: 'sub', prefix: 'lib\\sub' },
        { label: 'x.wav', current: true },
      ],
    },
    { path: '  bare.wav  ', crumbs: [{ label: 'bare.wav', current: true }] },
    { path: '', crumbs: [] },
  ])('$path', ({ path, crumbs }) => expect(pathCrumbs(path)).toEqual(crumbs));

  it('labels the current crumb with the given name', () => {
    expect(pathCrumbs('/a/b.wav', 'Bell').at(-1)).toEqual({ label: 'Bell', current: true });
    expect(pathCrumbs('', 'Bell')).toEqual([{ label: 'Bell', current: true }]);
  });
});

describe('parentFolderCrumb', () => {
  it('is the file’s own folder, or none', () => {
    expect(parentFolderCrumb('/home/ann/lib/door.wav')).toEqual({ label: 'lib', prefix: '/home/ann/lib' });
    expect(parentFolderCrumb('C:\\drops.wav')).toEqual({ label: 'C', prefix: 'C:\\' });
    expect(parentFolderCrumb('drops.wav')).toBeNull();
  });
});
