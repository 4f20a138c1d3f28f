import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { lockedSkillStorageKey, parseStoredSkillBinding, skillBindingKey, turnSkill, type SkillBinding } from './skillBinding';
import { useSkillBinding } from './useSkillBinding';

const locked: SkillBinding = { skillId: 'compose', versionId: 'v2', profileRevisionId: 'rev-9', mode: 'locked' };
const oneShot: SkillBinding = { skillId: 'vary', versionId: 'v1', profileRevisionId: null, mode: 'oneShot' };
const stored = (paneId: string) => localStorage.getItem(lockedSkillStorageKey(paneId));

afterEach(() => localStorage.clear());

describe('binding keys', () => {
  it('joins skill, version and revision, "builtin" for the defaults; a turn sends the revision only when set', () => {
    expect(skillBindingKey(locked)).toBe('compose:v2:rev-9');
    expect(skillBindingKey(oneShot)).toBe('vary:v1:builtin');
    expect(turnSkill(locked)).toEqual({ id: 'compose', versionId: 'v2', profileRevisionId: 'rev-9' });
    expect(turnSkill(oneShot)).toEqual({ id: 'vary', versionId: 'v1' });
    expect(lockedSkillStorageKey('main')).toBe('quillarby.chatPane.lockedSkill.main');
  });
});

describe('stored bindings', () => {
  it.each([
    ['a whole binding', { skillId: 'a', versionId: 'v', profileRevisionId: 'r', mode: 'locked' }, { skillId: 'a', versionId: 'v', profileRevisionId: 'r', mode: 'locked' }],
    ['an older value with id', { id: 'a', versionId: 'v' }, { skillId: 'a', versionId: 'v', profileRevisionId: null, mode: 'locked' }],
    ['a one-shot', { skillId: 'a', versionId: 'v', mode: 'oneShot' }, { skillId: 'a', versionId: 'v', profileRevisionId: null, mode: 'oneShot' }],
    ['an unknown mode and a numeric revision', { skillId: 'a', versionId: 'v', profileRevisionId: 4, mode: 'sticky' }, { skillId: 'a', versionId: 'v', profileRevisionId: null, mode: 'locked' }],
    ['no version', { skillId: 'a' }, null],
    ['a numeric version', { skillId: 'a', versionId: 2 }, null],
    ['no skill id', { versionId: 'v' }, null],
    ['a list', ['a', 'v'], null],
  ])('%s', (_what, value, expected) => {
    expect(parseStoredSkillBinding(JSON.stringify(value))).toEqual(expected);
  });

  it.each([['not JSON', '{skillId:'], ['nothing stored', null], ['JSON null', 'null']])('%s counts as none', (_what, text) => {
    expect(parseStoredSkillBinding(text)).toBeNull();
  });
});

describe('useSkillBinding', () => {
  it('reads the locked binding once, and writes every change of it (removed when cleared)', () => {
    localStorage.setItem(lockedSkillStorageKey('pane'), JSON.stringify({ skillId: 'compose', versionId: 'v2', profileRevisionId: 'rev-9' }));
    const { result } = renderHook(() => useSkillBinding('pane', 'chat-1'));
    expect(result.current.binding).toEqual(locked);
    localStorage.setItem(lockedSkillStorageKey('pane'), 'changed behind its back');
    act(() => result.current.setBinding((current) => (current ? { ...current, versionId: 'v3' } : null)));
    expect(JSON.parse(stored('pane') ?? 'null')).toEqual({ ...locked, versionId: 'v3' });
    act(() => result.current.setBinding(null));
    expect(stored('pane')).toBeNull();
    expect(result.current.binding).toBeNull();
  });

  it('ignores an incomplete stored binding', () => {
    localStorage.setItem(lockedSkillStorageKey('pane'), JSON.stringify({ skillId: 'compose' }));
    const { result } = renderHook(() => useSkillBinding('pane', 'chat-1'));
    expect(result.current.binding).toBeNull();
  });

  it('keeps one-shots per conversation, replacing the locked binding; locking drops the one-shot', () => {
    const { result, rerender } = renderHook(({ conversation }) => useSkillBinding('pane', conversation), { initialProps: { conversation: 'chat-1' } });
    act(() => result.current.setBinding(locked));
    act(() => result.current.setBinding(oneShot));
    expect(result.current.binding).toEqual(oneShot);
    expect(stored('pane')).toBeNull();

    rerender({ conversation: 'chat-2' });
    expect(result.current.binding).toBeNull();
    rerender({ conversation: 'chat-1' });
    expect(result.current.binding).toEqual(oneShot);

    act(() => result.current.setBinding(locked));
    rerender({ conversation: 'chat-2' });
    expect(result.current.binding).toEqual(locked);
    act(() => result.current.setBinding(null));
    rerender({ conversation: 'chat-1' });
    expect(result.current.binding).toBeNull();
  });

  it('consumes a one-shot only while it is still that binding', () => {
    const { result } = renderHook(() => useSkillBinding('pane', 'chat-1'));
    act(() => result.current.setBinding(oneShot));
    act(() => result.current.consumeOneShot({ ...oneShot, versionId: 'other' }));
    expect(result.current.binding).toEqual(oneShot);
    act(() => result.current.consumeOneShot({ ...oneShot }));
    expect(result.current.binding).toBeNull();
  });

  it('consumes the one-shot of the conversation a turn was sent from, after the shown one changed', () => {
    const { result, rerender } = renderHook(({ conversation }) => useSkillBinding('pane', conversation), { initialProps: { conversation: 'new:0' } });
    act(() => result.current.setBinding(oneShot));
    rerender({ conversation: 'chat:7' });
    act(() => result.current.consumeOneShot({ ...oneShot }, 'new:0'));
    rerender({ conversation: 'new:0' });
    expect(result.current.binding).toBeNull();
  });
});
