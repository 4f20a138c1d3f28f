import { describe, expect, it } from 'vitest';
import { groupPlugins, parseChannel, shownBuild } from './pluginChannels';
import { pluginRecord } from './pluginRecord.testkit';

describe('parseChannel', () => {
  it.each([
    ['Tape Echo (Mono)', 'Tape Echo', 'mono'],
    ['Tape Echo (Stereo)', 'Tape Echo', 'stereo'],
    ['Tape Echo stereo', 'Tape Echo', 'stereo'],
    ['Tape Echo Mono/Stereo', 'Tape Echo', 'mono-to-stereo'],
    ['Tape Echo Mono -> Stereo', 'Tape Echo', 'mono-to-stereo'],
    ['Tape Echo (mono → stereo)', 'Tape Echo', 'mono-to-stereo'],
    ['Tape Echo Monophonic', 'Tape Echo Monophonic', 'unspecified'],
    ['Stereo', 'Stereo', 'unspecified'],
  ])('%s → %s, %s', (name, baseName, channel) => {
    expect(parseChannel(name)).toEqual({ baseName, channel });
  });
});

describe('groupPlugins', () => {
  const mono = pluginRecord('m', { name: 'Tape Echo (Mono)', version: '1.0' });
  const stereo = pluginRecord('s', { name: 'Tape Echo (Stereo)', version: '1.0' });

  it('joins channel builds of one plug-in, stereo first and default', () => {
    const [group, ...others] = groupPlugins([mono, stereo]);
    expect(others).toEqual([]);
    expect(group?.name).toBe('Tape Echo');
    expect(group?.id.startsWith('channels:')).toBe(true);
    expect(group?.variants.map((build) => build.id)).toEqual(['s', 'm']);
    expect(group?.defaultId).toBe('s');
  });

  it.each([
    ['two builds of the same channel', [stereo, pluginRecord('s2', { name: 'Tape Echo (Stereo)', version: '1.0' })]],
    ['builds without a creator', [{ ...mono, creator: ' ' }, { ...stereo, creator: '' }]],
    ['different file versions', [mono, { ...stereo, binaryFingerprint: { fileVersion: '2.0' } }]],
    ['different formats', [mono, { ...stereo, format: 'CLAP' }]],
  ])('keeps %s apart', (_, records) => {
    const groups = groupPlugins(records);
    expect(groups.map((group) => group.id)).toEqual(records.map((record) => record.id));
    expect(groups.map((group) => group.name)).toEqual(records.map((record) => record.name));
  });

  it('shows the chosen build, else the default one', () => {
    const [group] = groupPlugins([mono, stereo]);
    if (!group) throw new Error('no group');
    expect(shownBuild(group, {}).id).toBe('s');
    expect(shownBuild(group, { [group.id]: 'm' }).id).toBe('m');
    expect(shownBuild(group, { [group.id]: 'gone' }).id).toBe('s');
  });
});
