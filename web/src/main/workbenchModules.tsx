// The main window's five modules, in navigation order. Each slot shows a neutral empty panel until
// the module's own view is built into it.
import { memo, type ComponentType } from 'react';
import { ChatModule } from './ChatModule';
import { moduleIds, type ModuleId, type WorkbenchModuleProps } from './moduleIds';
import { PluginBrowser } from './plugins/PluginBrowser';
import { ProjectLibrary } from './projectLibrary/ProjectLibrary';
import { SoundLibraryModule } from './soundLibrary/SoundLibraryModule';
import { ToolsPanel } from './tools/ToolsPanel';

// What the sidebar's files read from here; the modules themselves import `moduleIds` directly.
export type { ModuleId, WorkbenchModuleProps } from './moduleIds';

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
