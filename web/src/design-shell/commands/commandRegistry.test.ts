import { describe, expect, it } from 'vitest';
import { commandRegistry, findBindingConflict, resolveCommandBindings, scopesOverlap, type ShortcutOverrides } from './commandRegistry';

describe('commandRegistry', () => {
  it('holds 108 unique commands with the scope counts, first and last in place', () => {
    expect(commandRegistry).toHaveLength(108);
    expect(commandRegistry.byId.size).toBe(108);
    const counts: Record<string, number> = {};
    for (const command of commandRegistry) counts[command.scope] = (counts[command.scope] ?? 0) + 1;
    expect(counts).toEqual({
      global: 1,
      app: 21,
      'module:chat': 12,
      'module:sound_library': 37,
      'module:project_library': 17,
      'module:plugins': 20,
    });
    expect(commandRegistry.map((command) => command.id).slice(19, 22)).toEqual([
      'plugins.selected.import',
      'app.window.toggleVisibility',
      'app.preferences.open',
    ]);
    expect(commandRegistry[71]?.id).toBe('sounds.session.spot');
    expect(commandRegistry.at(-1)?.id).toBe('projects.activity.toggle');
  });

  it('keeps categories, flags and multi-chord defaults as catalogued', () => {
    const byId = commandRegistry.byId;
    expect(byId.get('sounds.session.spot')?.category).toEqual({ en: 'Audio', zh: '音频' });
    expect(byId.get('chat.text.selectAll')?.category.zh).toBe('对话');
    expect(byId.get('chat.response.stop')?.category.zh).toBe('聊天');
    expect(byId.get('chat.composition.waveform.stretchIncrease')?.defaultBindings).toEqual([
      'Alt+WheelUp',
      'Primary+WheelUp',
      'Primary+Equal',
      'Primary+NumpadAdd',
    ]);
    const editable = commandRegistry.filter((command) => command.allowInEditable).map((command) => command.id);
    expect(editable).toEqual(['app.search.focus', 'chat.text.selectAll', 'chat.response.stop', 'chat.request.sendAsSound']);
    expect(byId.get('sounds.selection.previous')?.allowRepeat).toBeUndefined();
    expect(byId.get('projects.selection.previous')?.allowRepeat).toBe(true);
  });
});

describe('resolveCommandBindings', () => {
  it.each<[string, string, ShortcutOverrides, string[]]>([
    ['defaults apply without an entry', 'app.preferences.open', {}, ['Primary+Comma']],
    ['an empty override unassigns', 'app.preferences.open', { 'app.preferences.open': [] }, []],
    ['an override replaces', 'sounds.preview.playPause', { 'sounds.preview.playPause': ['KeyP'] }, ['KeyP']],
    ['an alias follows its target defaults', 'projects.preview.skipBackward', {}, ['ArrowLeft']],
    ['an alias follows its target override', 'projects.preview.skipBackward', { 'sounds.preview.skipBackward': ['KeyJ'] }, ['KeyJ']],
    [
      'an alias with its own override ignores the target',
      'projects.preview.skipBackward',
      { 'sounds.preview.skipBackward': ['KeyJ'], 'projects.preview.skipBackward': [] },
      [],
    ],
    ['an unknown id has no bindings', 'no.such.command', {}, []],
    ['an inherited object key is no override', 'toString', {}, []],
  ])('%s', (_name, id, overrides, expected) => {
    expect(resolveCommandBindings(id, overrides)).toEqual(expected);
  });
});

describe('conflicts', () => {
  it.each([
    ['global', 'module:chat', true],
    ['app', 'module:plugins', true],
    ['module:chat', 'module:chat', true],
    ['module:sound_library', 'module:project_library', false],
  ] as const)('scopes %s and %s overlap: %s', (a, b, expected) => {
    expect(scopesOverlap(a, b)).toBe(expected);
    expect(scopesOverlap(b, a)).toBe(expected);
  });

  it.each<[string, string, string, ShortcutOverrides, string | null]>([
    ['never against itself', 'app.preferences.open', 'Primary+Comma', {}, null],
    ['an app command against a module chord', 'sounds.tab.new', 'Primary+KeyN', {}, 'app.chat.new'],
    ['the first in registry order', 'app.sidebar.toggle', 'Primary+KeyA', {}, 'chat.text.selectAll'],
    ['nothing for a chord used only in another module', 'projects.preview.playPause', 'Space', {}, null],
    ['nothing across modules', 'projects.view.toggle', 'Primary+KeyR', {}, null],
    ['within one module', 'sounds.tab.new', 'Primary+KeyR', {}, 'sounds.record.toggle'],
    ['under overrides', 'sounds.tab.new', 'KeyT', { 'sounds.tab.close': ['KeyT'] }, 'sounds.tab.close'],
    ['not with an unassigned default', 'sounds.tab.new', 'Primary+KeyR', { 'sounds.record.toggle': [] }, null],
    ['an unknown id has none', 'no.such.command', 'Space', {}, null],
  ])('%s', (_name, id, chord, overrides, expected) => {
    expect(findBindingConflict(id, chord, overrides)?.id ?? null).toBe(expected);
  });
});
