import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sidecarFetch, sidecarJson } from '../../desktopShell/sidecarApi';
import { fetchChatMessages, fetchChatSessions, fetchSessionCompositions } from './chatSessionsApi';
import { InvalidPathIdError, pathSegment } from './chatPaths';
import {
  fetchCompositionPreviewMix,
  patchClipTiming,
  postCompositionPreferenceEvent,
  putComposition,
  recordCandidateExposure,
  recordCandidatePreview,
  refineCompositionClip,
  sendCompositionToReaper,
  stepCompositionRevision,
} from './compositionsApi';
import {
  cancelPersonalizationImport,
  commitPersonalizationImport,
  exportPersonalization,
  fetchPersonalizationImport,
  importPersonalizationFile,
  importPersonalizationFromPath,
  resetPersonalization,
} from './personalizationApi';
import { fetchSkillProfileRevisions, fetchSkills, fetchSkillVersion, saveSkillProfileRevision } from './skillsApi';

vi.mock('../../desktopShell/sidecarApi', () => ({
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(),
  ensureSidecarEndpoint: vi.fn(),
  openSidecarSocket: vi.fn(),
}));
const json = vi.mocked(sidecarJson);
const fetchRaw = vi.mocked(sidecarFetch);

beforeEach(() => {
  json.mockResolvedValue({ skill: {}, skills: [], revision: {}, revisions: [], sessions: [], compositions: [], composition: {}, job: {} });
});
afterEach(() => vi.clearAllMocks());

/** The path of the one request made, and its options. */
const sent = () => {
  expect(json).toHaveBeenCalledTimes(1);
  const [path, options] = json.mock.calls[0] as [string, RequestInit | undefined];
  return { path, method: options?.method ?? 'GET', body: typeof options?.body === 'string' ? (JSON.parse(options.body) as unknown) : options?.body };
};

describe('path ids', () => {
  it.each([
    ['cmp_A-1.x~', 'cmp_A-1.x~'],
    [42, '42'],
    ['a/b', 'a%2Fb'],
    ['a?b=1', 'a%3Fb%3D1'],
    ['x#frag', 'x%23frag'],
    ['..x', '..x'],
    ['%2e', '%252e'],
    ['名 字', '%E5%90%8D%20%E5%AD%97'],
  ])('%s becomes the segment %s', (id, segment) => {
    expect(pathSegment(id)).toBe(segment);
  });

  it.each(['', '.', '..'])('refuses %j, which cannot be one segment', (id) => {
    expect(() => pathSegment(id)).toThrow(InvalidPathIdError);
  });

  it('rejects the call instead of sending a request for a dot-segment id', async () => {
    await expect(fetchSessionCompositions('..' as unknown as number)).rejects.toBeInstanceOf(InvalidPathIdError);
    await expect(stepCompositionRevision('..', 'undo')).rejects.toBeInstanceOf(InvalidPathIdError);
    expect(json).not.toHaveBeenCalled();
  });
});

describe('requests', () => {
  const clips = [{ id: 'c1', assetId: 4 }];
  it.each<[string, () => Promise<unknown>, { path: string; method: string; body?: unknown }]>([
    ['skills', () => fetchSkills(), { path: '/chat/skills', method: 'GET' }],
    ['skill version without a profile', () => fetchSkillVersion('sound/x', 'v@1'), { path: '/chat/skills/sound%2Fx/versions/v%401', method: 'GET' }],
    [
      'skill version with the built-in defaults',
      () => fetchSkillVersion('s', 'v', null),
      { path: '/chat/skills/s/versions/v?profileRevisionId=', method: 'GET' },
    ],
    [
      'skill version with a profile',
      () => fetchSkillVersion('s', 'v', 'spr&1 #'),
      { path: '/chat/skills/s/versions/v?profileRevisionId=spr%261%20%23', method: 'GET' },
    ],
    [
      'preset save with only the required keys',
      () => saveSkillProfileRevision('s', 'v1', 'dry', 'Dry'),
      { path: '/chat/skills/s/profile-revisions', method: 'POST', body: { baseVersionId: 'v1', promptPreset: 'dry', presetName: 'Dry' } },
    ],
    [
      'preset save over a known revision',
      () => saveSkillProfileRevision('s', 'v1', 'dry', 'Dry', 'p1', 'r1'),
      {
        path: '/chat/skills/s/profile-revisions',
        method: 'POST',
        body: { baseVersionId: 'v1', promptPreset: 'dry', presetName: 'Dry', presetId: 'p1', expectedRevisionId: 'r1' },
      },
    ],
    ['presets of all versions', () => fetchSkillProfileRevisions('s'), { path: '/chat/skills/s/profile-revisions', method: 'GET' }],
    ['presets of one version', () => fetchSkillProfileRevisions('s', 'v 2'), { path: '/chat/skills/s/profile-revisions?baseVersionId=v%202', method: 'GET' }],
    ['sessions', () => fetchChatSessions(), { path: '/chat/sessions', method: 'GET' }],
    ['messages', () => fetchChatMessages(7), { path: '/chat/sessions/7/messages', method: 'GET' }],
    ['compositions', () => fetchSessionCompositions(7), { path: '/chat/sessions/7/compositions', method: 'GET' }],
    [
      'composition write',
      () => putComposition('cmp/1', clips, { type: 'replace_clip', clipId: 'c1', assetId: 4 }, 'rev1'),
      {
        path: '/chat/compositions/cmp%2F1',
        method: 'PUT',
        body: { clips, operation: { type: 'replace_clip', clipId: 'c1', assetId: 4 }, expectedHeadRevisionId: 'rev1' },
      },
    ],
    [
      'clip timing',
      () => patchClipTiming('cmp1', 'clip?1', { startMs: -20, sourceIn: 0.5, sourceOut: 1 }, 'rev1'),
      { path: '/chat/compositions/cmp1/clips/clip%3F1/timing', method: 'PATCH', body: { startMs: -20, sourceIn: 0.5, sourceOut: 1, expectedHeadRevisionId: 'rev1' } },
    ],
    ['undo', () => stepCompositionRevision('cmp1', 'undo'), { path: '/chat/compositions/cmp1/revision/undo', method: 'POST', body: undefined }],
    [
      'refine',
      () => refineCompositionClip('cmp1', 'c1', 'brighter', 'rev1'),
      { path: '/chat/compositions/cmp1/refine', method: 'POST', body: { clipId: 'c1', prompt: 'brighter', expectedHeadRevisionId: 'rev1' } },
    ],
    ['send to REAPER', () => sendCompositionToReaper('cmp1', 'rev1'), { path: '/chat/compositions/cmp1/send-reaper', method: 'POST', body: { expectedHeadRevisionId: 'rev1' } }],
    [
      'preview mix',
      () => fetchCompositionPreviewMix('cmp1', { expectedHeadRevisionId: 'rev1', mutedClipIds: ['c2'] }),
      { path: '/chat/compositions/cmp1/preview-mix', method: 'POST', body: { expectedHeadRevisionId: 'rev1', mutedClipIds: ['c2'] } },
    ],
    [
      'preference event',
      () => postCompositionPreferenceEvent('cmp1', { clipId: 'c1', assetId: 3, action: 'preview', origin: 'timeline' }),
      { path: '/chat/compositions/cmp1/preference-event', method: 'POST', body: { clipId: 'c1', assetId: 3, action: 'preview', origin: 'timeline' } },
    ],
    [
      'candidate exposure',
      () => recordCandidateExposure('cmp1', 'c1', 3),
      { path: '/chat/compositions/cmp1/preference-event', method: 'POST', body: { clipId: 'c1', assetId: 3, action: 'exposure', origin: 'candidate_list' } },
    ],
    [
      'candidate preview',
      () => recordCandidatePreview('cmp1', 'c1', 3, 'card'),
      { path: '/chat/compositions/cmp1/preference-event', method: 'POST', body: { clipId: 'c1', assetId: 3, action: 'preview', origin: 'card' } },
    ],
    ['learning reset', () => resetPersonalization(), { path: '/chat/personalization/reset', method: 'POST', body: undefined }],
    ['import from a path', () => importPersonalizationFromPath('/tmp/a.qblearn'), { path: '/chat/personalization/imports/from-path', method: 'POST', body: { path: '/tmp/a.qblearn' } }],
    ['import job', () => fetchPersonalizationImport('job/1'), { path: '/chat/personalization/imports/job%2F1', method: 'GET' }],
    ['import commit', () => commitPersonalizationImport('j1'), { path: '/chat/personalization/imports/j1/commit', method: 'POST', body: undefined }],
    ['import cancel', () => cancelPersonalizationImport('j1'), { path: '/chat/personalization/imports/j1/cancel', method: 'POST', body: undefined }],
  ])('%s', async (_name, call, expected) => {
    await call();
    expect(sent()).toEqual({ body: undefined, ...expected });
  });

  it('sends JSON bodies as JSON and answers the inner record', async () => {
    json.mockResolvedValueOnce({ revision: { id: 'r9' } });
    await expect(saveSkillProfileRevision('s', 'v', '', 'A')).resolves.toEqual({ id: 'r9' });
    expect((json.mock.calls[0]?.[1] as RequestInit).headers).toEqual({ 'Content-Type': 'application/json' });
  });
});

describe('learning file import', () => {
  it('announces at most 255 characters of the name, never half a character, and sends the bytes', async () => {
    const file = new Blob(['abc']);
    const name = '😀'.repeat(300);
    await importPersonalizationFile(file, name);
    const [path, options] = json.mock.calls[0] as [string, RequestInit];
    const announced = decodeURIComponent(path.slice('/chat/personalization/imports?name='.length));
    expect(Array.from(announced)).toHaveLength(255);
    expect(announced).toBe('😀'.repeat(255));
    expect(options).toMatchObject({ method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: file });
  });

  it('encodes a short name whole', async () => {
    await importPersonalizationFile(new Blob([]), 'my taste & co.qblearn');
    expect(json.mock.calls[0]?.[0]).toBe('/chat/personalization/imports?name=my%20taste%20%26%20co.qblearn');
  });

  it('reads the export as text', async () => {
    fetchRaw.mockResolvedValueOnce(new Response('QBLEARN 1\n'));
    await expect(exportPersonalization()).resolves.toBe('QBLEARN 1\n');
    expect(fetchRaw).toHaveBeenCalledWith('/chat/personalization/export.qblearn');
  });
});
