import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../desktopShell';
import type { ModuleId, WorkbenchModuleProps } from './moduleIds';

// Stand-ins for the five modules: each counts its renders; the tools module fails while told to.
const modules = vi.hoisted(() => ({ renders: {} as Record<string, number>, toolsFails: false }));

vi.mock('./workbenchModules', () => {
  const ids = ['chat', 'sound_library', 'project_library', 'plugins', 'tools'] as const;
  return {
    workbenchModules: ids.map((id) => ({
      id,
      component: function CountingModule({ active }: WorkbenchModuleProps) {
        modules.renders[id] = (modules.renders[id] ?? 0) + 1;
        if (id === 'tools' && modules.toolsFails) throw new Error('Tools list is malformed.');
        return <p data-testid={id}>{`${id} ${active ? 'shown' : 'hidden'}`}</p>;
      },
    })),
  };
});

const { ModuleCache } = await import('./ModuleCache');

afterEach(() => {
  cleanup();
  modules.renders = {};
  modules.toolsFails = false;
});

/** The workbench around the cache: re-renders on every "health answer" as the app root does. */
function Workbench({ initial }: { initial: ModuleId }) {
  const [active, setActive] = useState<ModuleId>(initial);
  const [, setHealth] = useState(0);
  return (
    <LanguageProvider>
      <button type="button" onClick={() => setHealth((count) => count + 1)}>
        health
      </button>
      <button type="button" onClick={() => setActive('tools')}>
        tools
      </button>
      <ModuleCache activeModule={active} />
    </LanguageProvider>
  );
}

describe('module cache', () => {
  it('renders a module again only when its own active flag changes', () => {
    render(<Workbench initial="chat" />);
    const first = { ...modules.renders };
    fireEvent.click(screen.getByRole('button', { name: 'health' }));
    fireEvent.click(screen.getByRole('button', { name: 'health' }));
    expect(modules.renders).toEqual(first);

    fireEvent.click(screen.getByRole('button', { name: 'tools' }));
    const changed = Object.keys(modules.renders).filter((id) => modules.renders[id] !== first[id]);
    expect(changed.sort()).toEqual(['chat', 'tools']);
  });

  it("shows a failing module's error in its frame and keeps the other modules and the page", () => {
    modules.toolsFails = true;
    // React and jsdom report the caught render error; the test expects it.
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const expected = (event: ErrorEvent) => event.preventDefault();
    window.addEventListener('error', expected);
    render(<Workbench initial="chat" />);
    fireEvent.click(screen.getByRole('button', { name: 'tools' }));
    window.removeEventListener('error', expected);
    quiet.mockRestore();

    const frame = document.querySelector('[data-module="tools"]');
    expect(frame?.querySelector('[role="alert"]')?.textContent).toBe('This module stopped because of an error.Tools list is malformed.Try again');
    for (const id of ['chat', 'sound_library', 'project_library', 'plugins']) expect(screen.getByTestId(id).textContent).toBe(`${id} hidden`);
    expect(screen.getByRole('button', { name: 'health' })).toBeTruthy();

    modules.toolsFails = false;
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Try again' })));
    expect(screen.getByTestId('tools').textContent).toBe('tools shown');
  });
});
