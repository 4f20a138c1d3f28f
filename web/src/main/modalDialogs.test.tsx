// The workbench's modal dialogs keep what lies behind them still: a command chord typed in one
// does not reach the module behind, and Escape closes the dialog alone.
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '../design-shell/createQueryClient';
import { pageBehindDialog, type PageBehindDialog } from '../design-shell/modalDialogs.testkit';
import { LanguageProvider, sidecarJson } from '../desktopShell';
import { PluginImportDialog } from './plugins/PluginImportDialog';
import { PluginPreviewDialog } from './plugins/PluginPreviewDialog';
import type { PluginCard } from './plugins/pluginCards';
import { ImportDatabaseChoice } from './soundLibrary/imports/ImportDatabaseChoice';
import type { SoundDatabase } from './soundLibrary/soundLibraryTypes';
import { UcsJobPanel } from './ucs/UcsJobPanel';

vi.mock('../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(() => new Promise(() => undefined)),
}));

let behind: PageBehindDialog;
beforeEach(() => {
  vi.mocked(sidecarJson).mockResolvedValue({ job: null });
  behind = pageBehindDialog();
});
afterEach(() => {
  cleanup();
  behind.dispose();
});

const plugin = { id: 'p', groupId: 'p', name: 'Echo', maker: 'Northwind', category: 'Delay', deviceCategories: [], customCategories: false, description: '', kind: 'Audio effect', source: 'Third party', format: 'VST3', captureStatus: '', variants: [], defaultVariantId: 'p' } as unknown as PluginCard;
const database = { id: 7, name: 'Doors', asset_count: 3, import_state: 'available', available_for_use: true, active_import_job_ids: [] } as unknown as SoundDatabase;
const none = () => undefined;

const dialogs: Array<[string, (onClose: () => void) => ReactElement]> = [
  ['the import database choice', (onClose) => <ImportDatabaseChoice choice={{ databases: [{ id: 1, name: 'Doors', assetCount: 3 }], paths: ['/a'], target: 'a' }} onChoose={none} onCancel={onClose} />],
  ['the UCS start dialog', (onClose) => <UcsJobPanel database={database} collapsedContainer={null} onClose={onClose} />],
  ['the plug-in preview', (onClose) => <PluginPreviewDialog plugin={plugin} onClose={onClose} onInsert={none} onUpload={none} />],
  [
    'the chain import dialog',
    (onClose) => <PluginImportDialog target={null} error={null} result={null} entries={[]} busy={false} hasPending={false} onClose={onClose} onConfirm={none} onConfirmTargetAgain={none} />,
  ],
];

describe('modal dialogs of the workbench', () => {
  it.each(dialogs)('%s keeps the commands behind it still and closes alone on Escape', (_, dialog) => {
    const onClose = vi.fn();
    render(
      behind.wrap(
        <QueryClientProvider client={createQueryClient()}>
          <LanguageProvider>{dialog(onClose)}</LanguageProvider>
        </QueryClientProvider>,
      ),
    );
    behind.pressKeys();
    expect(behind.ran).toEqual([]);
    expect(behind.heard).toEqual(['f']);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('lets a busy chain import stay open on Escape, still keeping Escape from what lies behind', () => {
    const onClose = vi.fn();
    render(
      behind.wrap(
        <LanguageProvider>
          <PluginImportDialog target={null} error={null} result={null} entries={[]} busy hasPending={false} onClose={onClose} onConfirm={none} onConfirmTargetAgain={none} />
        </LanguageProvider>,
      ),
    );
    behind.pressKeys();
    expect(onClose).not.toHaveBeenCalled();
    expect(behind.heard).toEqual(['f']);
  });
});
