import { describe, expect, it } from 'vitest';
import type { AssetDragPayload } from '../../design-shell/sound/dragPayloads';
import type { AssetItemType, SidebarEntry } from './assetsTypes';
import { dropPlacement, isDropAllowed, relativeHeight, reorderContainer, type DropPlacement } from './dropModel';
import { chat, folder, playlist, ref, summaryOf } from './summaryFixture.testkit';

const summary = summaryOf({
  chats: [chat(1, 'Talk'), chat(2, 'Hidden', null, 0), chat(3, 'Filed', 10)],
  playlists: [playlist(4, 'Top'), playlist(5, 'Filed', 10), playlist(6, 'Second top')],
  folders: [folder(10, 'Folder'), folder(11, 'Other')],
  sidebar_order: [ref('folder', 11), ref('playlist', 6)],
});

const entry = (kind: AssetItemType, assetId: number): SidebarEntry => ({ id: `${kind}-${assetId}`, assetId, label: `${kind} ${assetId}`, kind });
const dragged = (entryType: AssetItemType, id: number): AssetDragPayload => ({ kind: 'sidebar-entry', entryType, id, label: 'dragged' });
const sounds: AssetDragPayload = { kind: 'sound-assets', assets: [{ id: 1, name: 'a.wav' }] };

describe('drop placement', () => {
  it.each<[string, AssetDragPayload, SidebarEntry, number, DropPlacement]>([
    ['sounds always go inside', sounds, entry('chat', 1), 0.05, 'inside'],
    ['a playlist on the middle of a folder goes inside', dragged('playlist', 4), entry('folder', 10), 0.3, 'inside'],
    ['… up to 70 %', dragged('playlist', 4), entry('folder', 10), 0.7, 'inside'],
    ['above the middle band it goes before', dragged('playlist', 4), entry('folder', 10), 0.29, 'before'],
    ['below it after', dragged('playlist', 4), entry('folder', 10), 0.71, 'after'],
    ['a folder never goes inside', dragged('folder', 11), entry('folder', 10), 0.5, 'after'],
    ['into its own folder only reorders', dragged('playlist', 5), entry('folder', 10), 0.4, 'before'],
    ['on a playlist row by halves', dragged('chat', 1), entry('playlist', 4), 0.49, 'before'],
  ])('%s', (_name, payload, target, r, placement) => {
    expect(dropPlacement(payload, target, r, summary)).toBe(placement);
  });

  it('measures the pointer in the row, the middle for a row without height', () => {
    expect(relativeHeight(115, { top: 100, height: 30 })).toBe(0.5);
    expect(relativeHeight(103, { top: 100, height: 30 })).toBeCloseTo(0.1);
    expect(relativeHeight(500, { top: 100, height: 0 })).toBe(0.5);
  });
});

describe('allowed drops', () => {
  it.each<[string, AssetDragPayload, SidebarEntry, DropPlacement, boolean]>([
    ['sounds onto a playlist', sounds, entry('playlist', 5), 'inside', true],
    ['sounds onto a folder', sounds, entry('folder', 10), 'inside', false],
    ['an entry onto itself', dragged('playlist', 4), entry('playlist', 4), 'before', false],
    ['an entry not in the summary', dragged('chat', 99), entry('chat', 1), 'before', false],
    ['a chat into a folder', dragged('chat', 1), entry('folder', 10), 'inside', true],
    ['a chat into the folder it is in', dragged('chat', 3), entry('folder', 10), 'inside', false],
    ['inside a non-folder', dragged('chat', 1), entry('playlist', 4), 'inside', false],
    ['reorder within the top level', dragged('chat', 1), entry('folder', 11), 'after', true],
    ['reorder across containers', dragged('chat', 1), entry('playlist', 5), 'before', false],
    ['reorder within a folder', dragged('chat', 3), entry('playlist', 5), 'after', true],
  ])('%s: %s', (_name, payload, target, placement, allowed) => {
    expect(isDropAllowed(payload, target, placement, summary)).toBe(allowed);
  });
});

describe('reordering a container', () => {
  it('saves every member, hidden chats included, in the user order with the moved item in place', () => {
    expect(reorderContainer(summary, { kind: 'chat', id: 1 }, { kind: 'folder', id: 11 }, 'after')).toEqual({
      parentId: null,
      items: [
        { itemType: 'folder', itemId: 11 },
        { itemType: 'chat', itemId: 1 },
        { itemType: 'playlist', itemId: 6 },
        { itemType: 'chat', itemId: 2 },
        { itemType: 'playlist', itemId: 4 },
        { itemType: 'folder', itemId: 10 },
      ],
    });
    expect(reorderContainer(summary, { kind: 'playlist', id: 5 }, { kind: 'chat', id: 3 }, 'before')).toEqual({
      parentId: 10,
      items: [
        { itemType: 'playlist', itemId: 5 },
        { itemType: 'chat', itemId: 3 },
      ],
    });
  });

  it('saves nothing when either item is not in the container', () => {
    expect(reorderContainer(summary, { kind: 'chat', id: 99 }, { kind: 'chat', id: 1 }, 'before')).toBeNull();
    expect(reorderContainer(summary, { kind: 'chat', id: 1 }, { kind: 'playlist', id: 5 }, 'before')).toBeNull();
  });
});
