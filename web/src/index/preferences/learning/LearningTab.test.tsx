// The panel's learning tab before the data is there: loading, then failure with Retry; and the
// switch that only changes the working model.
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../../../design-shell';
import { LanguageProvider } from '../../../desktopShell';
import { LearningTab, type LearningTabProps } from './LearningTab';

afterEach(cleanup);

function mount(props: Partial<LearningTabProps>) {
  const all: LearningTabProps = { learning: null, load: 'loading', reload: vi.fn(), replaceLearning: vi.fn(), enabled: true, setEnabled: vi.fn(), ...props };
  render(
    <QueryClientProvider client={createQueryClient()}>
      <LanguageProvider>
        <LearningTab {...all} />
      </LanguageProvider>
    </QueryClientProvider>,
  );
  return all;
}

describe('learning tab in the panel', () => {
  it('shows loading while the data loads', () => {
    mount({});
    screen.getByText('Loading…');
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
  });

  it('offers Retry after loading failed', () => {
    const props = mount({ load: 'failed' });
    screen.getByText('Learning data is unavailable.');
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(props.reload).toHaveBeenCalledTimes(1);
  });

  it('shows the working model’s switch, not the loaded one, and flips only the model', () => {
    const props = mount({ load: 'ready', enabled: false, learning: { settings: { enabled: true, paused: false }, stats: { effectiveSelections: 1 } } });
    screen.getByText('Paused');
    fireEvent.click(screen.getByRole('switch'));
    expect(props.setEnabled).toHaveBeenCalledWith(true);
    expect(props.replaceLearning).not.toHaveBeenCalled();
  });
});
