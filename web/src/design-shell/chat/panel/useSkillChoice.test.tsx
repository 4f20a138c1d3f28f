import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../../desktopShell/sidecarErrors';
import type { SkillCatalogEntry, SkillDetail } from '../chatTypes';
import { lockedSkillStorageKey } from '../parts/skills/skillBinding';
import { fetchSkills, fetchSkillVersion } from '../skillsApi';
import { useSkillChoice } from './useSkillChoice';

vi.mock('../skillsApi', () => ({ fetchSkills: vi.fn(), fetchSkillVersion: vi.fn() }));

const entry: SkillCatalogEntry = { id: 'sound_composition', versionId: 'sound_composition@3', version: '3', name: 'Sound composition', description: '' };
const detail = (overrides: Partial<SkillDetail> = {}): SkillDetail => ({ ...entry, profileRevisionId: null, ...overrides });

describe('skill choice', () => {
  const toast = vi.fn();
  beforeEach(() => {
    vi.mocked(fetchSkills).mockResolvedValue([entry]);
  });
  afterEach(() => {
    vi.clearAllMocks();
    localStorage.clear();
  });

  it('binds a chosen skill one-shot with its detail', async () => {
    vi.mocked(fetchSkillVersion).mockResolvedValue(detail());
    const view = renderHook(() => useSkillChoice('main', 'new:0', 'en', toast));
    await act(() => view.result.current.choose(entry));
    expect(view.result.current.binding).toEqual({ skillId: entry.id, versionId: entry.versionId, profileRevisionId: null, mode: 'oneShot' });
    expect(view.result.current.acceptable).toBe(true);
    expect(toast).not.toHaveBeenCalled();
  });

  it('refuses a chosen skill whose detail is of another version', async () => {
    vi.mocked(fetchSkillVersion).mockResolvedValue(detail({ versionId: 'sound_composition@2' }));
    const view = renderHook(() => useSkillChoice('main', 'new:0', 'en', toast));
    await act(() => view.result.current.choose(entry));
    expect(view.result.current.binding).toBeNull();
    expect(toast).toHaveBeenCalledWith('Skill detail does not match the selected version.');
  });

  it.each([
    ['another version', () => Promise.resolve(detail({ versionId: 'sound_composition@2' })), 'Skill detail does not match the locked version.', false],
    ['a stale version (409)', () => Promise.reject(new ApiError({ message: 'stale', status: 409, code: 'SKILL_VERSION_STALE' })), 'stale', true],
    ['a server failure', () => Promise.reject(new ApiError({ message: 'broken', status: 500, code: 'INTERNAL' })), 'broken', false],
  ])('marks a locked skill unusable when its detail is %s', async (_, answer, error, migration) => {
    localStorage.setItem(lockedSkillStorageKey('main'), JSON.stringify({ skillId: entry.id, versionId: entry.versionId, mode: 'locked' }));
    vi.mocked(fetchSkillVersion).mockImplementation(answer);
    const view = renderHook(() => useSkillChoice('main', 'new:0', 'en', toast));
    await waitFor(() => expect(view.result.current.loadError).toBe(error));
    expect(view.result.current.unusable).toBe(true);
    expect(view.result.current.acceptable).toBe(false);
    expect(view.result.current.needsMigration).toBe(migration);
  });

  it('reads a catalogue that cannot be loaded as temporarily unavailable', async () => {
    vi.mocked(fetchSkills).mockRejectedValue(new Error('offline'));
    localStorage.setItem(lockedSkillStorageKey('main'), JSON.stringify({ skillId: entry.id, versionId: entry.versionId, mode: 'locked' }));
    const view = renderHook(() => useSkillChoice('main', 'new:0', 'en', toast));
    await waitFor(() => expect(view.result.current.catalogueState).toBe('unavailable'));
    expect(view.result.current.temporarilyUnavailable).toBe(true);
    expect(view.result.current.acceptable).toBe(false);
    expect(fetchSkillVersion).not.toHaveBeenCalled();
  });
});
