import { describe, expect, it } from 'vitest';
import { fileVersionsAgree, withoutBorrowedDuplicates } from './borrowedPictures';
import { groupPlugins } from './pluginChannels';
import { picture, pluginRecord } from './pluginRecord.testkit';

describe('withoutBorrowedDuplicates', () => {
  const own = pluginRecord('vst3', { name: 'Tape Echo', format: 'VST3', version: 'v1.2.0', image: picture('current') });
  const borrowed = (version: string, fields = {}) =>
    pluginRecord('clap', { name: 'Tape Echo', format: 'CLAP', version, image: picture('unverified', 'format-shared'), ...fields });

  it.each([
    ['matching versions drop the borrowed group', [own, borrowed('1.2')], ['vst3']],
    ['different versions keep it', [own, borrowed('1.3')], ['vst3', 'clap']],
    ['a manual picture keeps it', [own, borrowed('1.2', { image: picture('unverified', 'manual') })], ['vst3', 'clap']],
    ['a stale source keeps it', [{ ...own, image: picture('current', 'vst3-snapshot', true) }, borrowed('1.2')], ['vst3', 'clap']],
    ['another maker keeps it', [own, borrowed('1.2', { creator: 'Eastgate' })], ['vst3', 'clap']],
    ['alone it stays', [borrowed('1.2')], ['clap']],
  ])('%s', (_, records, ids) => {
    expect(withoutBorrowedDuplicates(groupPlugins(records)).map((group) => group.id)).toEqual(ids);
  });

  it.each([
    ['v1.2.0', '1.2', true],
    ['1.2', '1.2.0.0', true],
    ['1.2', '1.3', false],
    [undefined, '9', true],
    ['V2', '2.0', true],
  ])('versions %s and %s agree: %s', (a, b, agree) => expect(fileVersionsAgree(a, b)).toBe(agree));
});
