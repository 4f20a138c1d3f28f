import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QuickChatList } from './QuickChatList';

const now = Date.parse('2026-12-17T12:00:00Z');
const ago = (ms: number) => new Date(now - ms).toISOString();
const minute = 60_000;

const sessions = [
  { id: 1, title: 'Oldest', updated_at: ago(40 * 24 * 60 * minute) },
  { id: 2, title: 'Footsteps', updated_at: ago(30 * 1000) },
  { id: 3, title: 'Rain', updated_at: ago(5 * minute) },
  { id: 4, title: 'Thunder', updated_at: ago(3 * 60 * minute) },
  { id: 5, title: 'Wind', updated_at: ago(2 * 24 * 60 * minute) },
];

const props = { onBack: vi.fn(), onSeeAll: vi.fn(), onSelect: vi.fn(), now: () => now };
const entries = () => screen.getAllByRole('listitem').map((item) => item.textContent);

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('QuickChatList', () => {
  it('shows the three newest under "recent" with a see-all button', () => {
    render(<QuickChatList mode="recent" sessions={sessions} {...props} />);
    expect(screen.getByRole('heading').textContent).toBe('Recent chats');
    expect(entries()).toEqual(['Footstepsnow', 'Rain5m', 'Thunder3h']);
    fireEvent.click(screen.getByRole('button', { name: 'See all' }));
    expect(props.onSeeAll).toHaveBeenCalledTimes(1);
  });

  it('shows every chat under "all", goes back, and selects by numeric id', () => {
    render(<QuickChatList mode="all" sessions={sessions} {...props} />);
    expect(screen.getByRole('heading').textContent).toBe('All chats');
    expect(entries()).toEqual(['Footstepsnow', 'Rain5m', 'Thunder3h', 'Wind2d', `Oldest${new Date(now - 40 * 24 * 60 * minute).toLocaleDateString()}`]);
    fireEvent.click(screen.getByRole('button', { name: 'Back to Quick Chat' }));
    fireEvent.click(screen.getByRole('button', { name: /Wind/ }));
    expect(props.onBack).toHaveBeenCalledTimes(1);
    expect(props.onSelect.mock.calls).toEqual([[5]]);
  });

  it('shows nothing for "recent" and the empty text for "all" without chats', () => {
    const { container } = render(<QuickChatList mode="recent" sessions={[]} {...props} />);
    expect(container.innerHTML).toBe('');
    cleanup();
    render(<QuickChatList mode="all" sessions={[]} {...props} />);
    expect(screen.getByText('No chats yet')).toBeTruthy();
  });
});
