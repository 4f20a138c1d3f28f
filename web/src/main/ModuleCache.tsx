import { memo, type ComponentType } from 'react';
import type { ModuleId, WorkbenchModuleProps } from './moduleIds';
import { ModuleErrorBoundary } from './ModuleErrorBoundary';
import { workbenchModules } from './workbenchModules';

interface ModuleSlotProps {
  id: ModuleId;
  active: boolean;
  Module: ComponentType<WorkbenchModuleProps>;
}

/**
 * One module's frame. Memoised, so a module renders again only when its `active` flag or its own
 * state changes, not on every render of the workbench (a health answer every 2 s); its error stays
 * inside its frame.
 */
const ModuleSlot = memo(function ModuleSlot({ id, active, Module }: ModuleSlotProps) {
  return (
    <section className={active ? 'ds-module-frame active' : 'ds-module-frame'} data-module={id} hidden={!active} aria-hidden={active ? undefined : true}>
      <ModuleErrorBoundary module={id}>
        <Module active={active} />
      </ModuleErrorBoundary>
    </section>
  );
});

/** Keeps every module mounted, so a hidden one keeps its state; shows only the active one. */
export function ModuleCache({ activeModule }: { activeModule: ModuleId }) {
  return (
    <div className="ds-module-cache" data-active-module={activeModule}>
      {workbenchModules.map(({ id, component }) => (
        <ModuleSlot key={id} id={id} active={id === activeModule} Module={component} />
      ))}
    </div>
  );
}
