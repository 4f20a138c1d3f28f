import { cleanup, fireEvent, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isModalDialogOpen, useModalDialog } from './modalDialogs';

afterEach(cleanup);

function Dialog({ name, onEscape }: { name: string; onEscape?: (name: string) => void }) {
  const element = useRef<HTMLDivElement>(null);
  useModalDialog(onEscape && (() => onEscape(name)), element);
  return <div ref={element} role="dialog" aria-label={name} />;
}

describe('modal dialogs', () => {
  it('hand Escape to the topmost dialog only, and count only while shown', () => {
    const escaped = vi.fn();
    const { rerender } = render(
      <>
        <Dialog name="under" onEscape={escaped} />
        <div>
          <Dialog name="over" onEscape={escaped} />
        </div>
      </>,
    );
    expect(isModalDialogOpen()).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(escaped.mock.calls).toEqual([['over']]);

    // The top dialog sits in a hidden module: the one under it is the topmost shown.
    rerender(
      <>
        <Dialog name="under" onEscape={escaped} />
        <div hidden>
          <Dialog name="over" onEscape={escaped} />
        </div>
      </>,
    );
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(escaped.mock.calls).toEqual([['over'], ['under']]);

    rerender(
      <div hidden>
        <Dialog name="over" onEscape={escaped} />
      </div>,
    );
    expect(isModalDialogOpen()).toBe(false);
    rerender(<></>);
    expect(isModalDialogOpen()).toBe(false);
  });

  it('leave Escape alone for a dialog that handles it itself', () => {
    const outside = vi.fn();
    window.addEventListener('keydown', outside);
    render(<Dialog name="own" />);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(outside).toHaveBeenCalledTimes(1);
    window.removeEventListener('keydown', outside);
  });
});
