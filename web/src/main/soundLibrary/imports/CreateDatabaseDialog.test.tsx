import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { CreateDatabaseDialog } from './CreateDatabaseDialog';
import { scopeWithDatabase } from './useWorkbenchImportState';

describe('CreateDatabaseDialog', () => {
  it('sends the trimmed name, and not while it is blank or a creation runs', () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    const { rerender } = render(<CreateDatabaseDialog creating={false} onConfirm={onConfirm} onClose={onClose} />);
    const field = screen.getByPlaceholderText('Untitled database');
    const ok = screen.getByRole('button', { name: 'OK' });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '   ' } });
    expect(ok).toHaveProperty('disabled', true);
    fireEvent.submit(field.closest('form') as HTMLFormElement);
    fireEvent.change(field, { target: { value: '  Field Recordings ' } });
    rerender(<CreateDatabaseDialog creating onConfirm={onConfirm} onClose={onClose} />);
    expect(ok).toHaveProperty('disabled', true);
    rerender(<CreateDatabaseDialog creating={false} onConfirm={onConfirm} onClose={onClose} />);
    fireEvent.click(ok);
    expect(onConfirm.mock.calls).toEqual([['Field Recordings']]);
    fireEvent.click(screen.getByRole('button', { name: 'Close create database' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('scopeWithDatabase', () => {
  it.each([
    [null, 7, [7]],
    [[1, 2], 7, [1, 2, 7]],
    [[1, 7], 7, [1, 7]],
    [[1], 0, [1]],
    [null, -3, null],
    [[1], '7', [1]],
    [[1], 2.5, [1]],
  ])('%j plus %j is %j', (scope, id, expected) => expect(scopeWithDatabase(scope, id)).toEqual(expected));
});
