import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyNavigationEntry, type NavigationEntry } from '../../design-shell/navigation';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../desktopShell';
import { useSoundInspectorPanel } from './useSoundInspectorPanel';

beforeEach(() => vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1400));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('the sound library inspector', () => {
  it('follows the workbench toggle only while shown, and steps of the history while another module is shown', () => {
    const entries: NavigationEntry[] = [];
    const stop = listenPageEvent(pageEvents.globalNavigation, (entry) => entries.push(entry as NavigationEntry));
    const view = renderHook(({ active }) => useSoundInspectorPanel(active), { initialProps: { active: true } });
    act(() => emitPageEvent(pageEvents.toggleInspector));
    expect(view.result.current.showInspector).toBe(true);
    stop();
    expect(entries.map((entry) => entry.label)).toEqual(['Open inspector']);

    view.rerender({ active: false });
    act(() => emitPageEvent(pageEvents.toggleInspector));
    expect(view.result.current.showInspector).toBe(true);
    let applied = false;
    act(() => {
      applied = applyNavigationEntry(entries[0] as NavigationEntry, 'back');
    });
    expect(applied).toBe(true);
    expect(view.result.current.showInspector).toBe(false);
  });
});
