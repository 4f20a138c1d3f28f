import { describe, expect, it } from 'vitest';
import { ApiError } from '../../desktopShell';
import { afterImportAnswer, afterImportFailure } from './importOutcome';
import type { PendingPluginImport, PluginImportResult } from './pluginTypes';

const pending: PendingPluginImport = {
  id: 'req-1',
  target: { kind: 'track', trackGuid: 'g', trackName: 'Lead', itemName: '', projectName: '' },
  ids: ['a', 'b'],
};
const result = (status: string): PluginImportResult => ({
  status,
  message: '',
  items: [
    { index: 0, pluginId: 'a', name: 'A', status: status === 'unknown' ? 'pending' : 'inserted' },
    { index: 1, pluginId: 'b', name: 'B', status: status === 'completed' ? 'inserted' : 'failed' },
  ],
});

describe('pending import', () => {
  it.each([
    ['completed', null, 'success', false],
    ['partial', null, 'warning', false],
    ['unknown', 'req-1', null, true],
    ['failed', null, 'error', false],
  ])('an answer %s keeps the pending import %s', (status, kept, toastKind, opens) => {
    const aftermath = afterImportAnswer(pending, result(status), true, 'en');
    expect(aftermath.pending?.id ?? null).toBe(kept);
    expect(aftermath.toast?.kind ?? null).toBe(toastKind);
    expect(aftermath.openDialog).toBe(opens);
  });

  it('names the target in the success toast', () => {
    expect(afterImportAnswer(pending, result('completed'), true, 'en').toast?.text).toBe('Imported into Lead');
    expect(afterImportAnswer({ ...pending, target: { ...pending.target, kind: 'item', itemName: 'Take' } }, result('completed'), true, 'zh').toast?.text).toBe(
      '已导入到 Item：Take',
    );
  });

  it('lists inserted builds for the recent list', () => {
    expect(afterImportAnswer(pending, result('partial'), false, 'en').inserted).toEqual(['a']);
    expect(afterImportAnswer(pending, result('unknown'), false, 'en').inserted).toEqual([]);
  });

  it('ends the pending import when nothing was dispatched, keeps it after other failures', () => {
    const notDispatched = new ApiError({ message: 'Bridge is disconnected', status: 503, code: 'plugin_import_not_dispatched' });
    const undispatched = afterImportFailure(pending, notDispatched, true, 'en');
    expect(undispatched.pending).toBeNull();
    expect(undispatched.clearTarget).toBe(true);
    expect(undispatched.toast?.text).toBe('REAPER Bridge is disconnected or unavailable. Check the connection and try again.');
    const lost = afterImportFailure(pending, new Error('socket closed'), true, 'en');
    expect(lost.pending).toBe(pending);
    expect(lost.openDialog).toBe(true);
    expect(lost.dialogError).toBe('socket closed');
  });
});
