import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { LanguageProvider } from '../desktopShell';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import { Titlebar } from './Titlebar';

let removeBridge = () => {};
afterEach(() => {
  cleanup();
  removeBridge();
});

function renderTitlebar(menuOpen: boolean) {
  const bridge = createFakeHostBridge({ 'plugin:window|start_dragging': () => null });
  removeBridge = installFakeHostBridge(bridge);
  const noop = () => {};
  render(
    <LanguageProvider>
      <Titlebar
        autoPlay={false}
        updateStatus={{ phase: 'idle' }}
        onCheckUpdate={noop}
        onInstallUpdate={noop}
        menuOpen={menuOpen}
        setMenuOpen={noop}
        canGoBack={false}
        canGoForward={false}
        theme="dark"
        inspectorAvailable={false}
        runCommand={noop}
        openFeedback={noop}
      />
    </LanguageProvider>,
  );
  const drags = () => bridge.calls.filter((call) => call.command === 'plugin:window|start_dragging').length;
  return { drags };
}

describe('titlebar window move', () => {
  it('starts on a primary press in the drag area only', () => {
    const { drags } = renderTitlebar(false);
    const toolbar = screen.getByRole('banner', { name: 'Application toolbar' });
    fireEvent.mouseDown(toolbar.querySelector('.ds-titlebar-drag') as Element, { button: 2 });
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Back' }), { button: 0 });
    expect(drags()).toBe(0);
    fireEvent.mouseDown(toolbar.querySelector('.ds-titlebar-drag') as Element, { button: 0 });
    expect(drags()).toBe(1);
  });

  it.each([
    ['a separator', (menu: Element) => menu.querySelector('hr') as Element],
    ['the padding', (menu: Element) => menu],
    ['an item label', (menu: Element) => menu.querySelector('[role="menuitem"] span') as Element],
  ])('never starts on a press on %s of the open app menu', (_, part) => {
    const { drags } = renderTitlebar(true);
    fireEvent.mouseDown(part(screen.getByRole('menu')), { button: 0 });
    expect(drags()).toBe(0);
  });
});
