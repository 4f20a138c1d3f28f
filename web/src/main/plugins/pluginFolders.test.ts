import { describe, expect, it } from 'vitest';
import { groupPlugins } from './pluginChannels';
import { assignGroup, createFolder, deleteFolder, folderOfGroup, renameFolder } from './pluginFolders';
import { pluginRecord } from './pluginRecord.testkit';
import type { PluginFolderStore } from './pluginStorage';

const store: PluginFolderStore = { folders: [{ id: 'f1', name: 'DRUMS' }, { id: 'f2', name: 'Keep' }], assignments: { a: 'f1' } };

describe('folder names', () => {
  it.each([
    ['drums', true],
    ['  drums  ', true],
    ['Drums 2', false],
    ['x'.repeat(96), false],
    ['x'.repeat(97), true],
  ])('renaming to %j is refused: %s', (name, refused) => {
    const outcome = renameFolder(store, 'f2', name);
    expect('refused' in outcome).toBe(refused);
  });

  it('trims the name and leaves an empty one unchanged', () => {
    expect(renameFolder(store, 'f2', '  Pads ')).toEqual({ store: { ...store, folders: [store.folders[0], { id: 'f2', name: 'Pads' }] } });
    expect(renameFolder(store, 'f2', '   ')).toEqual({ store });
  });

  it('gives a new folder the first free name', async () => {
    const taken: PluginFolderStore = { folders: [{ id: 'x', name: 'new folder' }], assignments: {} };
    expect((await createFolder(taken, 'en', 'y')).folders[1]).toEqual({ id: 'y', name: 'New Folder 2' });
    expect((await createFolder(taken, 'zh', 'y')).folders[1]?.name).toBe('新建文件夹');
  });
});

describe('folder assignments', () => {
  const [group] = groupPlugins([pluginRecord('a', { name: 'Echo (Mono)' }), pluginRecord('b', { name: 'Echo (Stereo)' })]);
  if (!group) throw new Error('no group');

  it('finds a group by its default build, else any build', () => {
    expect(folderOfGroup(group, store)).toBe('f1');
    expect(folderOfGroup(group, { ...store, assignments: { a: 'f1', b: 'f2' } })).toBe('f2');
    expect(folderOfGroup(group, { ...store, assignments: {} })).toBe('unfiled');
  });

  it('assigns every build, ignores an unknown folder, and deleting unfiles', () => {
    expect(assignGroup(store, group, 'f2').assignments).toEqual({ a: 'f2', b: 'f2' });
    expect(assignGroup(store, group, 'nope')).toBe(store);
    expect(assignGroup(store, group, null).assignments).toEqual({});
    expect(deleteFolder(store, 'f1')).toEqual({ folders: [{ id: 'f2', name: 'Keep' }], assignments: {} });
  });
});
