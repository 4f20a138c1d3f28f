import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SkillDetail, SkillProfileRevision } from '../../chatTypes';
import { initialPresetDraft } from './presetEditorModel';
import { SkillPresetEditor, type SkillPresetEditorProps } from './SkillPresetEditor';

const skill = (over: Partial<SkillDetail> = {}): SkillDetail => ({
  id: 'compose',
  versionId: 'v1',
  version: '1.0.0',
  name: 'Compose',
  description: '',
  profileRevisionId: null,
  ...over,
});

const revision = (id: string, presetId: string, presetName: string, promptPreset: string): SkillProfileRevision => ({
  id,
  skillId: 'compose',
  baseVersionId: 'v1',
  presetId,
  presetName,
  promptPreset,
  defaultParameters: {},
  resolverVersion: 1,
});

const revisions = [revision('r1', 'p1', 'Punchy', 'Make it punch'), revision('r2', 'p2', '', 'Soft and airy'), revision('r3', 'p3', 'Empty', '   ')];

function renderEditor(props: Partial<SkillPresetEditorProps> = {}) {
  const handlers = { onSave: vi.fn(), onApply: vi.fn(), onClose: vi.fn() };
  const view = render(
    <SkillPresetEditor skill={skill()} lang="en" saving={false} revisions={revisions} revisionsLoading={false} error={null} {...handlers} {...props} />,
  );
  return { ...handlers, view };
}

const field = (name: 'Name' | 'Prompt') => screen.getByLabelText(name) as HTMLInputElement | HTMLTextAreaElement;
const selector = () => screen.getByRole('button', { name: 'Preset' });
const pick = (label: string) => {
  fireEvent.click(selector());
  fireEvent.click(screen.getByRole('option', { name: new RegExp(`^${label}`) }));
};

afterEach(cleanup);

describe('the preset a skill starts on', () => {
  it.each([
    ['its revision', { profileRevisionId: 'r2' }, { kind: 'preset', presetId: 'p2' }, '', 'Soft and airy'],
    ['its preset id', { promptPresetId: 'p1' }, { kind: 'preset', presetId: 'p1' }, 'Punchy', 'Make it punch'],
    ['a preset without a revision', { promptPresetId: 'p9', promptPresetName: 'Lost', promptPreset: 'x' }, { kind: 'preset', presetId: 'p9' }, 'Lost', 'x'],
    ['an empty preset id', { promptPresetId: '' }, { kind: 'new' }, '', ''],
    ['nothing', {}, { kind: 'builtin' }, '', ''],
    ['a revision without a prompt', { profileRevisionId: 'r3' }, { kind: 'builtin' }, '', ''],
  ] as const)('%s', (_what, over, choice, name, prompt) => {
    expect(initialPresetDraft(skill(over), revisions)).toEqual({ choice, name, prompt });
  });
});

describe('SkillPresetEditor', () => {
  it('refuses a blank name or prompt and a preset beyond the limits, sending nothing', () => {
    const { onSave } = renderEditor({ skill: skill({ promptPresetId: 'p1' }) });
    const cases = [
      { name: '  ', prompt: 'ok', error: 'Enter a preset name and prompt.' },
      { name: 'ok', prompt: '\n', error: 'Enter a preset name and prompt.' },
      { name: 'n'.repeat(81), prompt: 'ok', error: 'A preset name can have at most 80 characters.' },
      { name: 'ok', prompt: 'p'.repeat(4001), error: 'A prompt can have at most 4000 characters.' },
    ];
    for (const { name, prompt, error } of cases) {
      fireEvent.change(field('Name'), { target: { value: name } });
      fireEvent.change(field('Prompt'), { target: { value: prompt } });
      fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
      expect(screen.getByRole('alert').textContent, name).toBe(error);
    }
    expect(onSave).not.toHaveBeenCalled();
    fireEvent.change(field('Name'), { target: { value: ` ${'n'.repeat(80)} ` } });
    fireEvent.change(field('Prompt'), { target: { value: ' Hit hard ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(onSave.mock.calls).toEqual([['p1', 'n'.repeat(80), 'Hit hard']]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('caps the fields at the limits', () => {
    renderEditor();
    pick('New preset');
    expect(field('Name').maxLength).toBe(80);
    expect(field('Prompt').maxLength).toBe(4000);
  });

  it('offers the built-in defaults, new and saved presets, with their texts', () => {
    const { onSave, onApply } = renderEditor();
    expect(selector().textContent).toBe('Built-in defaults');
    expect(field('Name').disabled).toBe(true);
    expect(field('Prompt').getAttribute('placeholder')).toBe("Use the Skill's built-in behavior");
    expect(screen.queryByRole('button', { name: /Save/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Use this preset' }));
    expect(onApply.mock.calls).toEqual([[null]]);

    fireEvent.click(selector());
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['Built-in defaults✓', 'New preset', 'Punchy', 'Preset 2']);
    fireEvent.click(screen.getByRole('option', { name: 'Preset 2' }));
    expect([field('Name').value, field('Prompt').value]).toEqual(['Untitled preset', 'Soft and airy']);
    fireEvent.click(screen.getByRole('button', { name: 'Use this preset' }));
    expect(onApply.mock.calls[1]?.[0]).toMatchObject({ id: 'r2' });

    fireEvent.click(screen.getByRole('button', { name: '+ New' }));
    expect([field('Name').value, field('Prompt').value, selector().textContent]).toEqual(['Preset 3', '', 'New preset']);
    expect(screen.queryByRole('button', { name: 'Use this preset' })).toBeNull();
    fireEvent.change(field('Prompt'), { target: { value: 'Fresh' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save preset' }));
    expect(onSave.mock.calls).toEqual([[undefined, 'Preset 3', 'Fresh']]);
  });

  it('disables use for a preset without a revision, and everything while saving or loading', () => {
    const { view } = renderEditor({ skill: skill({ promptPresetId: 'p9', promptPresetName: 'Lost', promptPreset: 'x' }) });
    expect((screen.getByRole('button', { name: 'Use this preset' }) as HTMLButtonElement).disabled).toBe(true);
    view.rerender(
      <SkillPresetEditor skill={skill()} lang="zh" saving revisions={revisions} revisionsLoading error="Network down" onSave={vi.fn()} onApply={vi.fn()} onClose={vi.fn()} />,
    );
    expect(screen.getByRole('button', { name: '预设' }).textContent).toBe('加载中…');
    expect(screen.getByRole('alert').textContent).toBe('Network down');
  });

  it('closes the list on Escape first, then the editor; the backdrop closes, the form does not', () => {
    const { onClose, view } = renderEditor();
    fireEvent.click(selector());
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.pointerDown(screen.getByRole('dialog'));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.pointerDown(view.container.querySelector('.ds-preset-backdrop') as Element);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('starts again from the skill once the revisions arrive', () => {
    const props = { skill: skill({ profileRevisionId: 'r1' }), lang: 'en' as const, saving: false, error: null, onSave: vi.fn(), onApply: vi.fn(), onClose: vi.fn() };
    const view = render(<SkillPresetEditor {...props} revisions={[]} revisionsLoading />);
    view.rerender(<SkillPresetEditor {...props} revisions={revisions} revisionsLoading={false} />);
    expect([selector().textContent, field('Name').value]).toEqual(['Punchy', 'Punchy']);
  });

  it('moves by its header but stays 8 px inside the window', () => {
    // jsdom has no pointer events; mouse events carry the same fields.
    vi.stubGlobal('PointerEvent', globalThis.PointerEvent ?? class extends MouseEvent {});
    renderEditor();
    const form = screen.getByRole('dialog');
    vi.spyOn(form, 'getBoundingClientRect').mockReturnValue({ left: 100, top: 100, width: 400, height: 300, right: 500, bottom: 400, x: 100, y: 100, toJSON: () => ({}) });
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1000);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(800);
    const header = form.querySelector('header') as HTMLElement;
    const place = () => [form.style.left, form.style.top];
    fireEvent.pointerDown(header, { button: 0, clientX: 150, clientY: 110 });
    const cases: Array<[number, number, string[]]> = [
      [250, 160, ['200px', '150px']],
      [-500, -500, ['8px', '8px']],
      [2000, 2000, ['592px', '492px']],
    ];
    for (const [x, y, expected] of cases) {
      fireEvent(window, new MouseEvent('pointermove', { clientX: x, clientY: y }));
      expect(place()).toEqual(expected);
    }
    fireEvent(window, new MouseEvent('pointerup'));
    fireEvent(window, new MouseEvent('pointermove', { clientX: 300, clientY: 300 }));
    expect(place()).toEqual(['592px', '492px']);
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });
});
