import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatClarification } from '../chatTypes';
import { ClarificationCard } from './ClarificationCard';

const clarification = (over: Partial<ChatClarification> = {}): ChatClarification => ({
  id: 'c1',
  chatId: 1,
  turnId: 't1',
  question: 'Which door?',
  options: [
    { id: 'wood', label: 'Wooden door', description: 'Creaks' },
    { id: 'metal', label: 'Metal door' },
  ],
  allowCustom: false,
  ...over,
});

/** A page with the design shell, its workbench and a focused button in it. */
function mountShell(workbenchInert = false) {
  const shell = document.createElement('div');
  shell.className = 'design-shell';
  const workbench = document.createElement('div');
  workbench.className = 'ds-workbench';
  if (workbenchInert) workbench.setAttribute('inert', '');
  const composer = document.createElement('button');
  composer.textContent = 'composer';
  workbench.appendChild(composer);
  shell.appendChild(workbench);
  document.body.appendChild(shell);
  composer.focus();
  return { shell, workbench, composer };
}

const flushFrame = () => act(() => vi.advanceTimersByTime(20));
const key = (name: string, shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: name, shiftKey });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout'] });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('ClarificationCard', () => {
  it('sits in the design shell, makes the workbench inert, focuses the first option, and restores both when it goes', () => {
    const { shell, workbench, composer } = mountShell();
    const props = { lang: 'en' as const, busy: false, onSelect: vi.fn(), onCancel: vi.fn() };
    const { unmount } = render(<ClarificationCard clarification={clarification()} {...props} />);
    const dialog = screen.getByRole('dialog', { name: 'One choice is needed' });
    expect(shell.contains(dialog)).toBe(true);
    expect(workbench.hasAttribute('inert')).toBe(true);
    flushFrame();
    expect(document.activeElement).toBe(screen.getByRole('radio', { name: /Wooden door/ }));
    unmount();
    expect(workbench.hasAttribute('inert')).toBe(false);
    expect(document.activeElement).toBe(composer);
  });

  it('leaves an inert state it did not add', () => {
    const { workbench } = mountShell(true);
    const { unmount } = render(<ClarificationCard clarification={clarification()} lang="en" busy={false} onSelect={vi.fn()} onCancel={vi.fn()} />);
    unmount();
    expect(workbench.hasAttribute('inert')).toBe(true);
  });

  it('cycles Tab and Shift+Tab through the enabled buttons only', () => {
    mountShell();
    render(<ClarificationCard clarification={clarification()} lang="en" busy={false} onSelect={vi.fn()} onCancel={vi.fn()} />);
    flushFrame();
    const order = () => (document.activeElement as HTMLElement).textContent;
    const seen: Array<string | null> = [order()];
    for (let i = 0; i < 3; i += 1) {
      key('Tab');
      seen.push(order());
    }
    key('Tab', true);
    seen.push(order());
    expect(seen).toEqual(['Wooden doorCreaks', 'Metal door', 'Cancel this request', 'Wooden doorCreaks', 'Cancel this request']);
  });

  it('calls onSelect once, ignores further clicks until busy ends, then takes a new choice', () => {
    mountShell();
    const onSelect = vi.fn();
    const onCancel = vi.fn();
    const view = render(<ClarificationCard clarification={clarification()} lang="en" busy={false} onSelect={onSelect} onCancel={onCancel} />);
    fireEvent.click(screen.getByRole('radio', { name: /Wooden door/ }));
    fireEvent.click(screen.getByRole('radio', { name: /Metal door/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel this request' }));
    expect(onSelect.mock.calls).toEqual([['wood']]);
    expect(onCancel).not.toHaveBeenCalled();

    view.rerender(<ClarificationCard clarification={clarification()} lang="en" busy onSelect={onSelect} onCancel={onCancel} />);
    expect(screen.getByRole('radio', { name: /Wooden door/ }).textContent).toContain('Continuing…');
    expect(screen.getAllByRole('radio').every((option) => (option as HTMLButtonElement).disabled)).toBe(true);
    expect((screen.getByRole('button', { name: 'Cancel this request' }) as HTMLButtonElement).disabled).toBe(true);
    key('Escape');
    expect(onCancel).not.toHaveBeenCalled();

    view.rerender(<ClarificationCard clarification={clarification()} lang="en" busy={false} onSelect={onSelect} onCancel={onCancel} />);
    fireEvent.click(screen.getByRole('radio', { name: /Metal door/ }));
    expect(onSelect.mock.calls).toEqual([['wood'], ['metal']]);
  });

  it('cancels with the reserved choice: by the button once, or by Escape when nothing is chosen', () => {
    mountShell();
    const onSelect = vi.fn();
    const onCancel = vi.fn();
    const view = render(<ClarificationCard clarification={clarification()} lang="en" busy={false} onSelect={onSelect} onCancel={onCancel} />);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel this request' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel this request' }));
    key('Escape');
    fireEvent.click(screen.getByRole('radio', { name: /Wooden door/ }));
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onSelect).not.toHaveBeenCalled();

    // A new clarification starts with no choice; Escape cancels it.
    view.rerender(<ClarificationCard clarification={clarification({ id: 'c2' })} lang="en" busy={false} onSelect={onSelect} onCancel={onCancel} />);
    key('Escape');
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it('does nothing on Escape while an answer is being sent', () => {
    mountShell();
    const onCancel = vi.fn();
    render(<ClarificationCard clarification={clarification()} lang="en" busy onSelect={vi.fn()} onCancel={onCancel} />);
    key('Escape');
    expect(onCancel).not.toHaveBeenCalled();
  });

  it.each([
    [{ reason: 'NO-RESULT-found' }, 'en', 'Choose the next search approach'],
    [{ type: 'no_results' }, 'zh', '选择下一步检索方式'],
    [{ reason: 'ambiguous' }, 'zh', '还需要一个选择'],
  ] as const)('titles %j in %s', (over, lang, title) => {
    render(<ClarificationCard clarification={clarification(over)} lang={lang} busy={false} onSelect={vi.fn()} onCancel={vi.fn()} />);
    expect(screen.getByRole('dialog', { name: title })).toBeTruthy();
  });

  it('shows the original request and labels the options with the question; placed in the body without a shell', () => {
    render(<ClarificationCard clarification={clarification({ sourceText: 'door slam' })} lang="zh" busy={false} onSelect={vi.fn()} onCancel={vi.fn()} />);
    expect(screen.getByText('你的原始请求')).toBeTruthy();
    expect(screen.getByText('door slam')).toBeTruthy();
    expect(screen.getByRole('radiogroup', { name: 'Which door?' })).toBeTruthy();
    expect(screen.getByRole('dialog').parentElement?.parentElement).toBe(document.body);
  });
});
