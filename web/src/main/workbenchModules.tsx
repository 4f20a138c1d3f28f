// The main window's five modules, in navigation order. Each slot shows a neutral empty panel until
// the module's own view is built into it.
import { memo, type ComponentType } from 'react';
import { readLocalStorage } from '../desktopShell';
import { ChatModule } from './ChatModule';
import { PluginBrowser } from './plugins/PluginBrowser';
import { ProjectLibrary } from './projectLibrary/ProjectLibrary';
import { SoundLibraryModule } from './soundLibrary/SoundLibraryModule';
import { ToolsPanel } from './tools/ToolsPanel';

export const moduleIds = ['chat', 'sound_library', 'project_library', 'plugins', 'tools'] as const;
export type ModuleId = (typeof moduleIds)[number];

export const activeModuleStorageKey = 'quillarby.designShell.activeModule';

export function isModuleId(value: unknown): value is ModuleId {
  return typeof value === 'string' && (moduleIds as readonly string[]).includes(value);
}

/** The `module` query parameter, else the last shown module, else chat. */
export function chooseFirstModule(search: string, stored: string | null): ModuleId {
  const requested = new URLSearchParams(search).get('module');
  if (isModuleId(requested)) return requested;
  if (isModuleId(stored)) return stored;
  return 'chat';
}

export const readFirstModule = (): ModuleId => chooseFirstModule(window.location.search, readLocalStorage(activeModuleStorageKey));

export interface WorkbenchModuleProps {
  /** True only for the shown module; hidden modules pause their own work. */
  active: boolean;
}

const EmptyModulePanel = memo(function EmptyModulePanel({ active }: WorkbenchModuleProps) {
  return <div className="ds-module-empty" data-active={active ? 'true' : 'false'} />;
});

export const workbenchModules: ReadonlyArray<{ id: ModuleId; component: ComponentType<WorkbenchModuleProps> }> = moduleIds.map((id) => ({
  id,
  component:
    id === 'chat'
      ? ChatModule
      : id === 'sound_library'
        ? SoundLibraryModule
        : id === 'project_library'
          ? ProjectLibrary
          : id === 'plugins'
            ? PluginBrowser
            : id === 'tools'
              ? ToolsPanel
              : EmptyModulePanel,
}));
