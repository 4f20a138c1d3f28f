import { describe, expect, it } from 'vitest';
import type { SkillCatalogEntry } from '../../chatTypes';
import { skillMatchesHost } from './chatHosts';
import { skillIconKey, skillIconShape } from './SkillIcon';
import { isSkillRunnable, skillDisplayName, skillMetaLine } from './skillLabels';

const skill = (over: Partial<SkillCatalogEntry> = {}): SkillCatalogEntry => ({
  id: 'sound_composition',
  versionId: 'v1',
  version: '1.0.0',
  name: 'Sound composition',
  description: 'Layers sounds',
  ...over,
});

describe('skill labels', () => {
  it.each([
    [{ interface: { displayName: { en: 'Compose', zh: '合成' } } }, 'en', 'Compose'],
    [{ interface: { displayName: { en: 'Compose', zh: '合成' } } }, 'zh', '合成'],
    [{ interface: { displayName: { en: 'Compose' } } }, 'zh', 'Sound composition'],
    [{}, 'en', 'Sound composition'],
  ] as const)('display name of %j in %s', (over, lang, name) => {
    expect(skillDisplayName(skill(over), lang)).toBe(name);
  });

  it.each([
    [{}, true],
    [{ availability: { status: 'available' }, lifecycle: { status: 'published' } }, true],
    [{ availability: { status: 'unavailable' } }, false],
    [{ lifecycle: { status: 'draft' } }, false],
  ])('runnable: %j is %s', (over, runnable) => {
    expect(isSkillRunnable(skill(over))).toBe(runnable);
  });

  it.each([
    [{ host: { productId: 'com.cockos.reaper', displayName: 'REAPER' }, source: { kind: 'native' } }, 'en', 'REAPER · Built-in'],
    [{ host: { productId: 'com.cockos.reaper', displayName: { en: 'REAPER', zh: '收割者' } }, source: { kind: 'native_fork' } }, 'zh', '收割者 · 内置分支'],
    [{ host: { productId: 'com.cockos.reaper' }, source: { kind: 'user', label: 'Mine' } }, 'en', 'com.cockos.reaper · Mine'],
    [{ source: { kind: 'marketplace' }, lifecycle: { status: 'pending_review' } }, 'zh', '市场 · pending review'],
    [{ source: { kind: 'user' }, availability: { status: 'unavailable', reason: 'Needs REAPER 7' } }, 'en', 'User · Needs REAPER 7'],
    [{ availability: { status: 'host_missing' } }, 'en', 'host_missing'],
    [{}, 'en', ''],
  ] as const)('meta line of %j in %s', (over, lang, line) => {
    expect(skillMetaLine(skill(over), lang)).toBe(line);
  });

  it.each([
    [{ id: 'sound_composition' }, 'sound-wave', 'waveform'],
    [{ id: 'create_variations' }, 'variations', 'cube'],
    [{ id: 'other' }, 'sparkles', 'spark'],
    [{ id: 'other', interface: { iconKey: 'sound-composition' } }, 'sound-composition', 'waveform'],
    [{ id: 'sound_composition', interface: { iconKey: 'create-variations' } }, 'create-variations', 'cube'],
  ])('icon of %j', (over, key, shape) => {
    expect(skillIconKey(skill(over))).toBe(key);
    expect(skillIconShape(key)).toBe(shape);
  });

  it.each([
    [undefined, 'com.cockos.reaper', true],
    ['com.quillarby.desktop', 'com.cockos.reaper', true],
    ['com.cockos.reaper', 'com.cockos.reaper', true],
    ['com.ableton.live', 'com.cockos.reaper', false],
  ])('a skill for %s matches host %s: %s', (productId, host, matches) => {
    expect(skillMatchesHost(skill({ host: productId === undefined ? undefined : { productId } }), host)).toBe(matches);
  });
});
