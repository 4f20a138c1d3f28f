import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { IconButton } from './IconButton';

afterEach(cleanup);

describe('IconButton', () => {
  it('an icon button is labelled only by aria-label and honours disabled', () => {
    const onClick = vi.fn();
    render(<IconButton name="gear" label="Preferences" disabled onClick={onClick} />);
    const button = screen.getByRole('button', { name: 'Preferences' });
    expect(button.getAttribute('type')).toBe('button');
    expect(button.textContent).toBe('');
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
});
