import { describe, expect, it } from 'vitest';
import catalogue from './commandCatalogue.fixture.json';
import { commandRegistry, type CommandDefinition } from './commandRegistry';

// The catalogue as published to users (shortcut editor, stored overrides), row by row in registry
// order: id, scope, default chords, flags, titles and categories.
const row = (command: CommandDefinition) => ({
  id: command.id,
  scope: command.scope,
  defaultBindings: [...command.defaultBindings],
  allowInEditable: command.allowInEditable ?? false,
  allowRepeat: command.allowRepeat ?? false,
  title: { ...command.title },
  category: { ...command.category },
});

describe('command catalogue', () => {
  it('has every command of the catalogue, in its order', () => {
    expect(commandRegistry.map((command) => command.id)).toEqual(catalogue.map((entry) => entry.id));
  });

  it.each(catalogue.map((entry, index) => [index + 1, entry.id, entry] as const))('row %i, %s, is as catalogued', (index, id, entry) => {
    const command = commandRegistry[index - 1];
    expect(command && row(command)).toEqual(entry);
    expect(commandRegistry.byId.get(id)).toBe(command);
  });
});
