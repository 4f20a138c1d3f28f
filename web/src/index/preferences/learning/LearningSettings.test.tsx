// The learning tab with a scripted importer: one action at a time, matching progress, the report
// and its commit, a cancelled or failed job, and the reset guard.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PersonalizationImportJob, PersonalizationStats } from '../../../design-shell/chat/personalizationApi';
import type { LearningImporter } from './learningImporter';
import { LearningSettings } from './LearningSettings';

afterEach(cleanup);

const report = { matched: { path: 2, identity: 1, nearDuplicate: 4 }, tasteOnly: 3, unmatched: 5, layouts: 1, restore: false, alreadyImported: true };
const job = (state: string, done = 0, total = 10): PersonalizationImportJob => ({ jobId: 'job/1', state, progress: { done, total }, ...(state === 'ready' ? { report } : {}) });

function scriptedImporter(polls: Array<PersonalizationImportJob | Error>) {
  const calls: string[] = [];
  const importer: LearningImporter = {
    pickPath: async () => (calls.push('pick'), '/data/learn.qblearn'),
    startFromPath: async (path) => (calls.push(`start ${path}`), job('staged')),
    startFromFile: async () => job('staged'),
    poll: async (jobId) => {
      calls.push(`poll ${jobId}`);
      const next = polls.shift() ?? job('matching');
      if (next instanceof Error) throw next;
      return next;
    },
    commit: async (jobId) => void calls.push(`commit ${jobId}`),
    cancel: async (jobId) => void calls.push(`cancel ${jobId}`),
  };
  return { importer, calls };
}

function mount(importer?: LearningImporter, stats: PersonalizationStats = { effectiveSelections: 3, independentDecisions: 2 }) {
  const actions = { toggles: [] as boolean[], resets: 0, exports: 0 };
  render(
    <LearningSettings
      settings={{ enabled: true, paused: false, profileId: 'profile-1' }}
      stats={stats}
      lang="en"
      onToggle={(enabled) => void actions.toggles.push(enabled)}
      onReset={async () => void (actions.resets += 1)}
      onExport={async () => void (actions.exports += 1)}
      importer={importer}
    />,
  );
  return actions;
}

const reportValue = (label: string) => screen.getByText(label).nextElementSibling?.textContent;

describe('learning settings', () => {
  it('matches, shows progress, then the report, and commits on Import', async () => {
    const { importer, calls } = scriptedImporter([job('matching', 4, 10), job('ready', 10, 10)]);
    mount(importer);
    fireEvent.click(screen.getByRole('button', { name: 'Import data' }));
    await screen.findByRole('alertdialog', { name: 'Matching sounds…' });
    expect(screen.getByRole('button', { name: 'Import' })).toHaveProperty('disabled', true);
    await screen.findByText('4 / 10', undefined, { timeout: 3000 });
    await screen.findByRole('alertdialog', { name: 'Import personal learning data?' }, { timeout: 3000 });
    expect(reportValue('Exact matches')).toBe('3 sounds');
    expect(reportValue('Close matches')).toBe('4 sounds');
    expect(reportValue('Taste only')).toBe('3 sounds');
    expect(reportValue('Not found')).toBe('5 sounds');
    expect(reportValue('Layout examples')).toBe('1');
    screen.getByText('This file was imported before; confirming replaces the earlier import.');
    fireEvent.click(screen.getByRole('button', { name: 'Import' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(calls).toEqual(['pick', 'start /data/learn.qblearn', 'poll job/1', 'poll job/1', 'commit job/1']);
  });

  it.each([
    ['cancelled by the sidecar closes quietly', job('cancelled'), null],
    ['failed shows the failure', job('failed'), 'The action could not be completed. Please try again.'],
    ['a failed poll shows the failure', new Error('gone'), 'The action could not be completed. Please try again.'],
  ])('a job %s', async (_name, answer, alert) => {
    const { importer } = scriptedImporter([answer]);
    mount(importer);
    fireEvent.click(screen.getByRole('button', { name: 'Import data' }));
    await screen.findByRole('alertdialog');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull(), { timeout: 3000 });
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(alert);
  });

  it('asks the sidecar to cancel when the user cancels while matching', async () => {
    const { importer, calls } = scriptedImporter([]);
    mount(importer);
    fireEvent.click(screen.getByRole('button', { name: 'Import data' }));
    await screen.findByRole('alertdialog', { name: 'Matching sounds…' });
    await waitFor(() => expect(document.activeElement?.textContent).toBe('Cancel'));
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(calls).toContain('cancel job/1');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('cancels a confirmation on Escape wherever the focus is, and the Escape goes no further (the preferences stay open)', () => {
    const actions = mount();
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    fireEvent.click(screen.getByRole('button', { name: 'Export data' }));
    screen.getByRole('alertdialog', { name: 'Export personal learning data?' });
    // The app root takes the focus from a clicked button.
    (document.activeElement as HTMLElement | null)?.blur();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    window.removeEventListener('keydown', behind);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(behind).not.toHaveBeenCalled();
    expect(actions.exports).toBe(0);
  });

  it('does nothing when the file dialog is cancelled, and shows a failing one', async () => {
    const { importer } = scriptedImporter([]);
    const cancelled: LearningImporter = { ...importer, pickPath: async () => null };
    mount(cancelled);
    fireEvent.click(screen.getByRole('button', { name: 'Import data' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Import data' })).toHaveProperty('disabled', false));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    cleanup();
    mount({ ...importer, pickPath: () => Promise.reject(new Error('no dialog')) });
    fireEvent.click(screen.getByRole('button', { name: 'Import data' }));
    await screen.findByRole('alert');
  });

  it('runs one action at a time: the buttons wait while an export runs', async () => {
    let finish = () => {};
    const onExport = vi.fn(() => new Promise<void>((done) => (finish = done)));
    render(<LearningSettings settings={{ enabled: true, paused: false }} stats={{ effectiveSelections: 2 }} lang="en" onToggle={() => {}} onReset={async () => {}} onExport={onExport} />);
    fireEvent.click(screen.getByRole('button', { name: 'Export data' }));
    fireEvent.click(screen.getByRole('button', { name: 'Export' }));
    expect(screen.getByRole('button', { name: 'Working…' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('switch', { hidden: true })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Working…' }));
    expect(onExport).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('flips only through onToggle and keeps Clear disabled below half a choice', () => {
    const actions = mount(undefined, { effectiveSelections: 0.4 });
    fireEvent.click(screen.getByRole('switch'));
    expect(actions.toggles).toEqual([false]);
    expect(screen.getByRole('button', { name: 'Clear preferences' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Import data' })).toBeNull();
  });

  it('shows sufficiency capped at 99 % and independent decisions over selections', () => {
    mount(undefined, { effectiveSelections: 40, independentDecisions: 0, sampleMaturity: 1, explorationRate: 0.2 });
    screen.getByText('99%');
    expect(screen.getByText('Independent decisions').nextElementSibling?.textContent).toBe('0 decisions');
    screen.getByText('Exploration rate 20%');
  });
});
