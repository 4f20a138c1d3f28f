import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { LanguageProvider } from '../../../desktopShell';
import type { ImportJobView } from './importJobView';
import { hasImportLine, RuntimeImportStatus } from './RuntimeImportStatus';
import { freshScanView } from './scanProgress';

const view = (patch: Partial<ImportJobView>): ImportJobView => ({ ...freshScanView('Foley', 1), jobId: 3, count: 12, pct: 40, ...patch });

const controls: unknown[] = [];
const onControl = (event: Event) => controls.push((event as CustomEvent).detail);
window.addEventListener('quillarby:sound-import-control', onControl);
afterEach(() => {
  cleanup();
  controls.length = 0;
});

const show = (soundImport: ImportJobView | null, soundImports: ImportJobView[] = []) =>
  render(
    <LanguageProvider>
      <RuntimeImportStatus soundImport={soundImport} soundImports={soundImports} />
    </LanguageProvider>,
  );

describe('footer import line', () => {
  it.each([
    [null, [], false],
    [view({ status: 'cancelled' }), [], false],
    [view({}), [], true],
    [null, [view({ jobId: 1 }), view({ jobId: 2 })], true],
  ] as const)('shown for %j and %j: %s', (current, tasks, shown) => expect(hasImportLine(current, [...tasks])).toBe(shown));

  it.each([
    ['running', ['Pause import: Foley', 'Cancel import: Foley'], [false, false]],
    ['paused', ['Resume import: Foley', 'Cancel import: Foley'], [false, false]],
    ['cancelling', ['Cancel import: Foley'], [true]],
    ['completed', [], []],
  ] as const)('%s offers %j', (status, labels, disabled) => {
    show(view({ status }));
    const buttons = screen.queryAllByRole('button', { name: /import: Foley$/ });
    expect(buttons.map((button) => button.getAttribute('aria-label'))).toEqual(labels);
    expect(buttons.map((button) => (button as HTMLButtonElement).disabled)).toEqual(disabled);
  });

  it('restores the window and sends controls with the job id', () => {
    show(view({ totalKnown: true }));
    fireEvent.click(screen.getByRole('button', { name: 'Database · Importing files · 40%' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pause import: Foley' }));
    expect(controls).toEqual([
      { action: 'restore', jobId: 3 },
      { action: 'pause', jobId: 3 },
    ]);
  });

  it('gathers several imports under one line whose popover restores each and closes on Escape', () => {
    show(view({}), [view({ jobId: 1, target: 'Rain', kind: 'pipeline' }), view({ jobId: 2, target: 'Wind', kind: 'pipeline', status: 'paused' })]);
    fireEvent.click(screen.getByRole('button', { name: /Database · 2 importing/ }));
    expect(screen.getByRole('dialog', { name: 'Importing 2 databases' })).toBeDefined();
    fireEvent.click(screen.getByTitle('Show import details: Wind'));
    fireEvent.click(screen.getByRole('button', { name: 'Resume import: Wind' }));
    expect(controls).toEqual([
      { action: 'restore', jobId: 2 },
      { action: 'resume', jobId: 2 },
    ]);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
