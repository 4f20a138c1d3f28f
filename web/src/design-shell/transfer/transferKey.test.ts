import { describe, expect, it } from 'vitest';
import { selectionTransferKey } from './transferKey';
import type { SelectionTransferRequest } from './transferRequests';

const selection = (more: Partial<SelectionTransferRequest> = {}): SelectionTransferRequest => ({ assetId: 7, startSeconds: 1.5, endSeconds: 2.25, ...more });

describe('selection transfer keys', () => {
  it('joins the parts with six-decimal times, sorted channels and first-seen roles', () => {
    expect(selectionTransferKey(selection({ channels: [2, 0, 2], channelRoles: ['FR', 'FL', 'FR'], mono: true }))).toBe(
      '7:1.500000:2.250000:0,2:FR,FL:mono:forward',
    );
    expect(selectionTransferKey(selection({ projectPath: '/p/song.wav', assetId: undefined, reverse: true }))).toBe(
      '/p/song.wav:1.500000:2.250000:::native:reverse',
    );
  });

  it.each<[string, Partial<SelectionTransferRequest>, Partial<SelectionTransferRequest>, boolean]>([
    ['channel order', { channels: [0, 1] }, { channels: [1, 0] }, true],
    ['a repeated channel', { channels: [1] }, { channels: [1, 1] }, true],
    ['mono', {}, { mono: true }, false],
    ['reverse', {}, { reverse: true }, false],
    ['role order', { channelRoles: ['FL', 'FR'] }, { channelRoles: ['FR', 'FL'] }, false],
    ['the end beyond 6 decimals', { endSeconds: 2.0000001 }, { endSeconds: 2.0000002 }, true],
    ['the end', { endSeconds: 2 }, { endSeconds: 2.000001 }, false],
    ['the sound', { assetId: 7 }, { assetId: 8 }, false],
  ])('%s', (_what, a, b, same) => {
    expect(selectionTransferKey(selection(a)) === selectionTransferKey(selection(b))).toBe(same);
  });
});
