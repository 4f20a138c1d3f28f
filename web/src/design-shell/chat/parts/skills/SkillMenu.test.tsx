import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SkillCatalogEntry } from '../../chatTypes';
import { SkillMenu, skillMenuTriggerAttribute } from './SkillMenu';

const skill = (id: string, over: Partial<SkillCatalogEntry> = {}): SkillCatalogEntry => ({
  id,
  versionId: `${id}-v1`,
  version: '1.2.0',
  name: id,
  description: `${id} description`,
  ...over,
});

const skills = [
  skill('draft_one', { lifecycle: { status: 'draft' } }),
  skill('alpha', { interface: { displayName: { en: 'Alpha', zh: '阿尔法' }, shortDescription: { en: 'First runnable' } } }),
  skill('broken', { availability: { status: 'unavailable', reason: 'Needs setup' } }),
  skill('beta', { searchTerms: ['footsteps'], host: { productId: 'com.cockos.reaper', displayName: 'REAPER' }, source: { kind: 'native' } }),
  skill('gamma', { source: { kind: 'user', label: 'My own' } }),
  skill('retired', { lifecycle: { status: 'retired' } }),
];

const nameOf = (option: HTMLElement | undefined) => option?.querySelector('.ds-skill-menu-name')?.textContent ?? null;
const active = () => nameOf(screen.getAllByRole('option').find((option) => option.getAttribute('aria-selected') === 'true'));
const search = () => screen.getByRole('combobox', { name: 'Search Skills' });
const press = (key: string) => fireEvent.keyDown(search(), { key });

afterEach(cleanup);

function renderMenu(props: Partial<Parameters<typeof SkillMenu>[0]> = {}) {
  const handlers = { onSelect: vi.fn(), onClose: vi.fn() };
  render(<SkillMenu skills={skills} lang="en" catalogUnavailable={false} {...handlers} {...props} />);
  return handlers;
}

describe('SkillMenu', () => {
  it('focuses the search field, starts on the first runnable skill and disables the others', () => {
    renderMenu();
    expect(screen.getByRole('dialog', { name: 'Actions' })).toBeTruthy();
    expect(document.activeElement).toBe(search());
    expect(search().getAttribute('placeholder')).toBe('Search Skills…');
    expect(active()).toBe('Alpha');
    const disabled = screen.getAllByRole('option').filter((option) => option.getAttribute('aria-disabled') === 'true');
    expect(disabled.map(nameOf)).toEqual(['draft_one', 'broken', 'retired']);
  });

  it('walks the runnable skills with the arrow keys, wrapping around both ways', () => {
    renderMenu();
    const seen: Array<string | null> = [];
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowUp', 'ArrowUp']) {
      press(key);
      seen.push(active());
    }
    expect(seen).toEqual(['beta', 'gamma', 'Alpha', 'gamma', 'beta', 'Alpha']);
  });

  it('chooses the active skill with Enter and a runnable one by click; a disabled one does nothing', () => {
    const { onSelect } = renderMenu();
    press('ArrowDown');
    press('Enter');
    fireEvent.click(screen.getByRole('option', { name: /^broken/ }));
    fireEvent.click(screen.getByRole('option', { name: /^gamma/ }));
    expect(onSelect.mock.calls.map(([chosen]) => (chosen as SkillCatalogEntry).id)).toEqual(['beta', 'gamma']);
  });

  it('makes a hovered runnable skill active, and the first one again after typing', () => {
    renderMenu();
    fireEvent.pointerEnter(screen.getByRole('option', { name: /^gamma/ }));
    expect(active()).toBe('gamma');
    fireEvent.pointerEnter(screen.getByRole('option', { name: /^retired/ }));
    expect(active()).toBe('gamma');
    fireEvent.change(search(), { target: { value: 'a' } });
    expect(active()).toBe('Alpha');
  });

  it.each([
    ['an id', 'GAMMA', ['gamma']],
    ['a display name', 'alph', ['alpha']],
    ['a search term', 'footsteps', ['beta']],
    ['a host name', 'reaper', ['beta']],
    ['a source label', 'my own', ['gamma']],
    ['a lifecycle status', 'retired', ['retired']],
    ['an availability reason', 'needs setup', ['broken']],
    ['a description', 'draft_one desc', ['draft_one']],
  ])('finds skills by %s', (_what, query, ids) => {
    renderMenu();
    fireEvent.change(search(), { target: { value: query } });
    expect(screen.getAllByRole('option').map(nameOf)).toEqual(ids.map((id) => (id === 'alpha' ? 'Alpha' : id)));
  });

  it('says why the list is empty', () => {
    renderMenu({ skills: [] , catalogUnavailable: true });
    expect(screen.getByText('Skill catalog temporarily unavailable')).toBeTruthy();
    cleanup();
    renderMenu({ lang: 'zh' });
    fireEvent.change(screen.getByRole('combobox', { name: '搜索 Skill' }), { target: { value: 'zzz' } });
    expect(screen.getByText('没有匹配的 Skill')).toBeTruthy();
  });

  it('lists name, short description, version and meta line in the tooltip', () => {
    renderMenu();
    expect(screen.getByRole('option', { name: /^beta/ }).getAttribute('title')).toBe('beta\nv1.2.0\nREAPER · Built-in');
    expect(screen.getByRole('option', { name: /^Alpha/ }).getAttribute('title')).toBe('Alpha\nFirst runnable\nv1.2.0');
  });

  it('closes on Escape and on a press outside that is not on the action button', () => {
    const trigger = document.createElement('button');
    trigger.setAttribute(skillMenuTriggerAttribute, '');
    document.body.appendChild(trigger);
    const { onClose } = renderMenu();
    fireEvent.pointerDown(search());
    fireEvent.pointerDown(trigger);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
    trigger.remove();
  });
});
