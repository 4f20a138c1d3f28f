import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../desktopShell';
import type { UpdateStatus } from '../trayMenuData';
import { AppMenu } from './AppMenu';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function renderMenu(updateStatus: UpdateStatus) {
  const onCheckUpdate = vi.fn();
  const onInstallUpdate = vi.fn();
  render(
    <LanguageProvider>
      <AppMenu autoPlay={false} updateStatus={updateStatus} onCheckUpdate={onCheckUpdate} onInstallUpdate={onInstallUpdate} onClose={() => {}} runCommand={() => {}} />
    </LanguageProvider>,
  );
  const status = document.querySelector('.ds-update-menu-status') as HTMLButtonElement;
  return { onCheckUpdate, onInstallUpdate, status };
}

describe('app menu update items', () => {
  it.each<[UpdateStatus, 'check' | 'install' | null]>([
    [{ phase: 'idle' }, null],
    [{ phase: 'checking' }, null],
    [{ phase: 'current', version: '0.1.7.02b' }, null],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 3 }, null],
    [{ phase: 'available', version: '0.1.8.01b' }, 'install'],
    [{ phase: 'error' }, 'check'],
  ])('status %j runs %s', (updateStatus, runs) => {
    const { onCheckUpdate, onInstallUpdate, status } = renderMenu(updateStatus);
    expect(status.className).toBe(`ds-update-menu-status is-${updateStatus.phase}`);
    expect(status.disabled).toBe(runs === null);
    fireEvent.click(status);
    expect(onCheckUpdate).toHaveBeenCalledTimes(runs === 'check' ? 1 : 0);
    expect(onInstallUpdate).toHaveBeenCalledTimes(runs === 'install' ? 1 : 0);
  });

  it.each<[UpdateStatus, string, boolean]>([
    [{ phase: 'idle' }, 'Check for Update', false],
    [{ phase: 'checking' }, 'Checking…', true],
    [{ phase: 'installing', version: '0.1.8.01b' }, 'Check for Update', true],
  ])('check item with %j reads %s, disabled %s', (updateStatus, text, disabled) => {
    renderMenu(updateStatus);
    const item = screen.getByRole('menuitem', { name: text }) as HTMLButtonElement;
    expect(item.disabled).toBe(disabled);
  });

  it('reads the status in Chinese', () => {
    localStorage.setItem('quillarby.designShell.lang', 'zh');
    const { status } = renderMenu({ phase: 'downloading', version: '0.1.8.01b', progress: 42 });
    expect(status.textContent).toBe('正在下载（0.1.8.01b） 42%');
    expect(screen.getByRole('menuitem', { name: '检查更新' })).toBeTruthy();
  });
});
