import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { emitPageEvent, pageEvents } from '../../../desktopShell';
import type { ImportJobView } from './importJobView';
import { useImportRunning } from './useImportRunning';

afterEach(cleanup);

const view = (status: ImportJobView['status'], kind: ImportJobView['kind'] = 'scan'): ImportJobView => ({
  kind,
  status,
  target: 'Rain',
  count: 0,
  total: 1,
  totalKnown: false,
  pct: 0,
  phase: 'files',
  phaseLabel: 'Importing files',
  failures: [],
});

describe('useImportRunning', () => {
  it('follows the current import view and the unfinished pipeline jobs', () => {
    const { result } = renderHook(() => useImportRunning());
    expect(result.current).toBe(false);
    act(() => emitPageEvent(pageEvents.soundImportState, view('running')));
    expect(result.current).toBe(true);
    act(() => emitPageEvent(pageEvents.soundImportState, view('completed', 'embedding')));
    expect(result.current).toBe(false);
    act(() => emitPageEvent(pageEvents.soundImportTasks, [view('paused', 'pipeline')]));
    expect(result.current).toBe(true);
    act(() => emitPageEvent(pageEvents.soundImportTasks, []));
    act(() => emitPageEvent(pageEvents.soundImportState, null));
    expect(result.current).toBe(false);
  });
});
