import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SuppressNativeContextMenu } from './SuppressNativeContextMenu';

afterEach(cleanup);

describe('SuppressNativeContextMenu', () => {
  it('cancels every context menu event, also in fields, while mounted', () => {
    const { unmount } = render(
      <>
        <SuppressNativeContextMenu />
        <input aria-label="field" />
      </>,
    );
    const open = () => fireEvent.contextMenu(screen.getByRole('textbox'));
    expect(open()).toBe(false);
    unmount();
    render(<input aria-label="field" />);
    expect(open()).toBe(true);
  });

  it('leaves an event a component handled itself to that component', () => {
    const ownMenu = vi.fn((event: React.MouseEvent) => event.preventDefault());
    render(
      <>
        <SuppressNativeContextMenu />
        <div data-testid="row" onContextMenu={ownMenu} />
      </>,
    );
    expect(fireEvent.contextMenu(screen.getByTestId('row'))).toBe(false);
    expect(ownMenu).toHaveBeenCalledTimes(1);
  });
});
