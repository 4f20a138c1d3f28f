import type { ModuleId } from './moduleIds';
import { workbenchModules } from './workbenchModules';

/** Keeps every module mounted, so a hidden one keeps its state; shows only the active one. */
export function ModuleCache({ activeModule }: { activeModule: ModuleId }) {
  return (
    <div className="ds-module-cache" data-active-module={activeModule}>
      {workbenchModules.map(({ id, component: Module }) => {
        const active = id === activeModule;
        return (
          <section key={id} className={active ? 'ds-module-frame active' : 'ds-module-frame'} data-module={id} hidden={!active} aria-hidden={active ? undefined : true}>
            <Module active={active} />
          </section>
        );
      })}
    </div>
  );
}
