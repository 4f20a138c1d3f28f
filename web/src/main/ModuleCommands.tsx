// The commands that show one module each.
import { useCommandHandler } from '../design-shell';
import type { ModuleId } from './moduleIds';

const moduleCommands: ReadonlyArray<[string, ModuleId]> = [
  ['app.module.chat.open', 'chat'],
  ['app.module.sounds.open', 'sound_library'],
  ['app.module.projects.open', 'project_library'],
  ['app.module.plugins.open', 'plugins'],
  ['app.module.tools.open', 'tools'],
];

function ModuleCommand({ id, module, selectModule }: { id: string; module: ModuleId; selectModule: (id: ModuleId) => void }) {
  useCommandHandler(id, { run: () => selectModule(module) });
  return null;
}

export function ModuleCommands({ selectModule }: { selectModule: (id: ModuleId) => void }) {
  return moduleCommands.map(([id, module]) => <ModuleCommand key={id} id={id} module={module} selectModule={selectModule} />);
}
