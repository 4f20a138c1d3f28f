import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge, installFakeHostBridge, type FakeHostBridge } from '../../desktopShell/fakeHostBridge.testkit';
import { dragCommands, dragDropEvents } from '../../desktopShell/hostCommandNames';
import { pageEvents } from '../../desktopShell/pageEvents';
import { dragFilesOut, dragRecordLingerMs, isReturningNativeDrag, lateReturnWaitMs, noDragPathsMessage } from './nativeDragOut';

let uninstall: (() => void) | null = null;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  // Lets the record of the test's drag lapse, so the next test starts without one.
  await vi.runAllTimersAsync();
  uninstall?.();
  uninstall = null;
  vi.useRealTimers();
});

/** The drag's outcome, with its waits run on the fake clock. */
async function settle<T>(outcome: Promise<T>): Promise<T> {
  const [result] = await Promise.all([outcome, vi.advanceTimersByTimeAsync(lateReturnWaitMs)]);
  return result;
}

/** A host whose drag sends the given steps on the drag's event channel, running `during` before it ends. */
function hostWithDrag(steps: Array<Record<string, unknown>>, during?: (host: FakeHostBridge) => void): FakeHostBridge {
  const host: FakeHostBridge = createFakeHostBridge({
    [dragCommands.startDrag]: (args) => {
      const channel = String(args?.onEvent);
      for (const step of steps) host.emit(channel, step);
      during?.(host);
      return null;
    },
  });
  uninstall = installFakeHostBridge(host);
  return host;
}

const dragArgs = (host: FakeHostBridge) => host.calls.find((call) => call.command === dragCommands.startDrag)?.args;

describe('dragging files out', () => {
  it('fails before anything starts when no path is left', async () => {
    const host = hostWithDrag([]);
    await expect(dragFilesOut(['', '   '])).rejects.toThrow(noDragPathsMessage);
    expect(host.calls).toEqual([]);
  });

  it('drags a file given twice in different spellings once, keeping the first spelling', async () => {
    const host = hostWithDrag([{ result: 'Cancelled' }]);
    await dragFilesOut(['C:/Renders/Rain.wav', '\\\\?\\c:\\renders\\RAIN.WAV', ' D:\\b.wav ']);
    expect(dragArgs(host)).toMatchObject({ item: ['C:/Renders/Rain.wav', 'D:\\b.wav'], mode: 'copy' });
    expect(String(dragArgs(host)?.image)).toMatch(/^iVBORw0KGgo/);
  });

  it('passes every step to the caller and suspends previews once a drop elsewhere is reported', async () => {
    hostWithDrag([{ result: 'Dropped', cursorPos: { x: 3, y: 4 } }]);
    const seen: unknown[] = [];
    const suspended = vi.fn();
    window.addEventListener(pageEvents.suspendAudioPreview, suspended);
    const outcome = dragFilesOut(['/r/a.wav'], (event) => seen.push(event));
    await vi.advanceTimersByTimeAsync(lateReturnWaitMs);
    await expect(outcome).resolves.toBe('dropped');
    window.removeEventListener(pageEvents.suspendAudioPreview, suspended);
    expect(seen).toEqual([{ result: 'Dropped', cursorPos: { x: 3, y: 4 } }]);
    expect(suspended).toHaveBeenCalledTimes(1);
  });

  it('ends "cancelled" without a drop', async () => {
    hostWithDrag([{ result: 'Cancelled' }]);
    await expect(dragFilesOut(['/r/a.wav'])).resolves.toBe('cancelled');
  });

  it.each<[string, string[], 'returned' | 'dropped']>([
    ['the same file in other letter case', ['c:\\RENDERS\\rain.wav'], 'returned'],
    ['another file too', ['c:\\renders\\rain.wav', 'c:\\other.wav'], 'dropped'],
    ['no file', [], 'dropped'],
  ])('a drop of %s on this window during the drag', async (_what, dropped, expected) => {
    const host = hostWithDrag([{ result: 'Dropped' }], (bridge) => bridge.emit(dragDropEvents.drop, { paths: dropped, position: { x: 1, y: 1 } }));
    await expect(settle(dragFilesOut(['C:/Renders/Rain.wav']))).resolves.toBe(expected);
    expect(host.listenerCount(dragDropEvents.drop)).toBe(0);
  });

  it('waits for a late drop event on this window after a drop', async () => {
    const host = hostWithDrag([{ result: 'Dropped' }]);
    const outcome = dragFilesOut(['/r/a.wav']);
    await vi.advanceTimersByTimeAsync(lateReturnWaitMs - 50);
    host.emit(dragDropEvents.drop, { paths: ['/R/A.wav'], position: { x: 0, y: 0 } });
    await vi.advanceTimersByTimeAsync(50);
    await expect(outcome).resolves.toBe('returned');
  });

  it('tells drop handlers about its files until shortly after the drag ends', async () => {
    hostWithDrag([{ result: 'Cancelled' }]);
    expect(isReturningNativeDrag(['/r/a.wav'])).toBe(false);
    await dragFilesOut(['/r/a.wav', '/r/b.wav']);
    expect([isReturningNativeDrag(['/R/A.WAV']), isReturningNativeDrag(['/r/a.wav', '/r/c.wav']), isReturningNativeDrag([]), isReturningNativeDrag(['  '])]).toEqual([
      true,
      false,
      true,
      false,
    ]);
    await vi.advanceTimersByTimeAsync(dragRecordLingerMs);
    expect(isReturningNativeDrag(['/r/a.wav'])).toBe(false);
  });

  it('fails with the host text when the drag cannot start, and frees its subscriptions', async () => {
    const host = createFakeHostBridge({
      [dragCommands.startDrag]: () => {
        throw 'drag refused';
      },
    });
    uninstall = installFakeHostBridge(host);
    await expect(dragFilesOut(['/r/a.wav'])).rejects.toBe('drag refused');
    expect(host.listenerCount(dragDropEvents.drop)).toBe(0);
  });
});
