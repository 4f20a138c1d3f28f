import { QueryClient } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../desktopShell/sidecarErrors';
import { fetchSessionCompositions } from './chatSessionsApi';
import type { ChatComposition } from './chatTypes';
import { patchClipTiming, sendCompositionToReaper, refineCompositionClip, recordCandidatePreview } from './compositionsApi';
import { TurnController } from './turnController';
import { compositionActions, noCompositionMessage } from './useCompositionActions';

vi.mock('./compositionsApi', () => ({
  putComposition: vi.fn(),
  patchClipTiming: vi.fn(),
  stepCompositionRevision: vi.fn(),
  refineCompositionClip: vi.fn(),
  sendCompositionToReaper: vi.fn(),
  fetchCompositionPreviewMix: vi.fn(),
  recordCandidateExposure: vi.fn(),
  recordCandidatePreview: vi.fn(),
}));
vi.mock('./chatSessionsApi', () => ({ fetchSessionCompositions: vi.fn(), openChatSocket: vi.fn(), fetchChatMessages: vi.fn() }));

afterEach(() => vi.clearAllMocks());

const composition = (headRevisionId: string, extra: Partial<ChatComposition> = {}): ChatComposition => ({
  id: 'cmp-1',
  chatId: 7,
  clips: [{ id: 'clip-1', assetId: 1 }],
  headRevisionId,
  ...extra,
});

function controller(language: 'en' | 'zh' = 'en') {
  const toasts: string[] = [];
  const ctl = new TurnController(
    {
      queryClient: new QueryClient(),
      openSocket: vi.fn(),
      fetchMessages: vi.fn(),
      fetchCompositions: vi.fn(),
      toast: (message) => toasts.push(message),
      language: () => language,
      databaseIds: () => null,
    },
    'latest',
  );
  ctl.update({ activeChatId: 7, compositions: [composition('rev-1')] });
  return { ctl, toasts, actions: compositionActions(ctl) };
}

describe('composition actions', () => {
  it.each<['en' | 'zh', number, string]>([
    ['en', 3, 'Sent to REAPER; reduced 3 dB for peak safety.'],
    ['en', 0, 'Sent to REAPER.'],
    ['zh', 3, '已发送到 REAPER；为防止爆音，整体降低 3 dB。'],
    ['zh', 0, '已发送到 REAPER。'],
  ])('sending in %s with a safety reduction of %d toasts "%s"', async (language, safetyReductionDb, toast) => {
    const { ctl, toasts, actions } = controller(language);
    vi.mocked(sendCompositionToReaper).mockResolvedValue({ composition: composition('rev-2'), safetyReductionDb });
    await actions.sendComposition('cmp-1');
    expect(sendCompositionToReaper).toHaveBeenCalledWith('cmp-1', 'rev-1');
    expect(toasts).toEqual([toast]);
    expect(ctl.state.compositions[0]?.headRevisionId).toBe('rev-2');
    expect(ctl.state.compositionBusy).toBe(false);
  });

  it('a timing edit answered 409 reloads that composition and passes the error on', async () => {
    const { ctl, actions } = controller();
    const conflict = new ApiError({ message: 'The composition changed.', status: 409, code: 'conflict' });
    vi.mocked(patchClipTiming).mockRejectedValue(conflict);
    vi.mocked(fetchSessionCompositions).mockResolvedValue([composition('rev-9')]);
    await expect(actions.editCompositionClipTiming('cmp-1', 'clip-1', { startMs: 10, sourceIn: 0, sourceOut: 1 })).rejects.toBe(conflict);
    expect(fetchSessionCompositions).toHaveBeenCalledWith(7);
    expect(ctl.state.compositions[0]?.headRevisionId).toBe('rev-9');
    expect(ctl.state.compositionBusy).toBe(false);
  });

  it('a timing answer that arrives after the chat changed is dropped', async () => {
    const { ctl, actions } = controller();
    let answer: (value: ChatComposition) => void = () => {};
    vi.mocked(patchClipTiming).mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const edit = actions.editCompositionClipTiming('cmp-1', 'clip-1', { startMs: 10, sourceIn: 0, sourceOut: 1 });
    ctl.book.compositionLoadVersion += 1;
    ctl.update({ activeChatId: 8, compositions: [] });
    answer(composition('rev-5'));
    await edit;
    expect(ctl.state.compositions).toEqual([]);
  });

  it('does nothing for an unknown composition or a blank refinement, and refuses a preview it cannot make', async () => {
    const { actions } = controller();
    await actions.sendComposition('cmp-unknown');
    await actions.refineComposition('cmp-1', 'clip-1', '   ');
    expect(sendCompositionToReaper).not.toHaveBeenCalled();
    expect(refineCompositionClip).not.toHaveBeenCalled();
    await expect(actions.previewCompositionMix('cmp-unknown', [])).rejects.toThrow(noCompositionMessage);
    vi.mocked(recordCandidatePreview).mockRejectedValue(new Error('offline'));
    await expect(actions.previewCompositionCandidate('cmp-1', 'clip-1', 4)).resolves.toBeUndefined();
  });
});
