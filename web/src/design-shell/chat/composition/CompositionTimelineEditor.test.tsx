import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../../desktopShell/pageEvents';
import { CommandProvider, useCommandSystem } from '../../commands/CommandProvider';
import type { ChatComposition, ClipTiming, CompositionPreviewMix } from '../chatTypes';

const player = vi.hoisted(() => ({ play: vi.fn(), stop: vi.fn() }));
vi.mock('../../sound', async (original) => ({
  ...(await original<typeof import('../../sound')>()),
  playPreview: player.play,
  stopPreview: player.stop,
}));
vi.mock('./clipWaveformCache', () => ({ loadClipWaveform: () => Promise.reject(new Error('no waveforms here')) }));

const { CompositionTimelineEditor } = await import('./CompositionTimelineEditor');

const composition = (extra: Partial<ChatComposition> = {}): ChatComposition => ({
  id: 'cmp-1',
  headRevisionId: 'r1',
  revision: 1,
  revisions: [{ id: 'r1' }],
  layoutMode: 'overlap',
  timelineVisualLeadMs: 2000,
  clips: [
    {
      id: 'a',
      assetId: 1,
      name: 'Slam',
      startMs: 0,
      sourceIn: 0,
      sourceOut: 1,
      candidates: [
        { assetId: 1, name: 'Slam', path: '/s/slam.wav', duration: 1, rank: 1 },
        { assetId: 2, name: 'Crash', path: '/s/crash.wav', duration: 2, rank: 2 },
        { assetId: 3, name: 'Bang', path: '/s/bang.wav', duration: 3, rank: 3 },
      ],
    },
    { id: 'b', assetId: 4, name: 'Creak', startMs: 500, sourceIn: 0, sourceOut: 2 },
  ],
  ...extra,
});

const safeMix = (extra: Partial<CompositionPreviewMix> = {}): CompositionPreviewMix => ({ path: '/mix.wav', durationSeconds: 2.5, peakDbfs: -3, ...extra });

function callbacks(mix: () => Promise<CompositionPreviewMix> = () => Promise.resolve(safeMix())) {
  return {
    onEdit: vi.fn(() => Promise.resolve()),
    onTimingEdit: vi.fn((_clipId: string, _timing: ClipTiming) => Promise.resolve()),
    onRevision: vi.fn(() => Promise.resolve()),
    onSend: vi.fn(() => Promise.resolve()),
    onRefine: vi.fn(() => Promise.resolve()),
    onPreviewMix: vi.fn((_muted: string[]) => mix()),
    onCandidateExposure: vi.fn(),
    onCandidatePreview: vi.fn(),
  };
}

let run: (id: string) => Promise<unknown> = () => Promise.resolve();
function CommandTap() {
  const { executeCommand } = useCommandSystem();
  useEffect(() => {
    run = executeCommand;
  }, [executeCommand]);
  return null;
}

function renderEditor(props = callbacks(), shown = composition()) {
  const view = render(
    <CommandProvider activeModule="chat" preferencesOpen={false}>
      <CommandTap />
      <CompositionTimelineEditor composition={shown} busy={false} lang="en" {...props} />
    </CommandProvider>,
  );
  return { ...view, props };
}

const editor = (id = 'cmp-1') => document.querySelector<HTMLElement>(`[data-composition-id="${id}"]`)!;
const moveArea = (clipId: string) => document.querySelector<HTMLElement>(`[data-clip-id="${clipId}"] .ct-clip-move`)!;
const playAll = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Play all' });

// jsdom has no pointer events; presses need their pointer id and primary flag.
class TestPointerEvent extends MouseEvent {
  readonly pointerId: number;
  readonly isPrimary: boolean;
  readonly pointerType: string;
  constructor(type: string, init: PointerEventInit = {}) {
    super(type, init);
    this.pointerId = init.pointerId ?? 1;
    this.isPrimary = init.isPrimary ?? true;
    this.pointerType = init.pointerType ?? 'mouse';
  }
}
globalThis.PointerEvent ??= TestPointerEvent as unknown as typeof PointerEvent;

const savedIntersectionObserver = globalThis.IntersectionObserver;
const savedRect = Element.prototype.getBoundingClientRect;

beforeEach(() => {
  // Without an intersection observer the editor counts as seen at once.
  Reflect.deleteProperty(globalThis, 'IntersectionObserver');
  // Lanes 1000 px wide; the clip card well inside the window (floating panels close outside it).
  Element.prototype.getBoundingClientRect = function rect(this: Element) {
    if (this.classList.contains('ct-lane')) return new DOMRect(0, 0, 1000, 34);
    if (this.classList.contains('ct-card')) return new DOMRect(20, 100, 600, 40);
    return savedRect.call(this);
  };
  player.play.mockReset().mockImplementation((request: { startSeconds: number; endSeconds: number }) =>
    Promise.resolve({ state: 'playing', position: request.startSeconds, rangeEnd: request.endSeconds, rate: 1 }),
  );
  player.stop.mockReset().mockResolvedValue({ state: 'stopped' });
});

afterEach(() => {
  cleanup();
  globalThis.IntersectionObserver = savedIntersectionObserver;
  Element.prototype.getBoundingClientRect = savedRect;
});

describe('CompositionTimelineEditor', () => {
  it('prepares the safe mix and plays it from its first audible point', async () => {
    const { props } = renderEditor(callbacks(() => Promise.resolve(safeMix({ firstAudibleSeconds: 0.2 }))));
    await waitFor(() => expect(playAll().disabled).toBe(false));
    expect(props.onPreviewMix).toHaveBeenCalledWith([]);
    fireEvent.click(playAll());
    await screen.findByRole('button', { name: 'Stop' });
    expect(player.play).toHaveBeenCalledWith(expect.objectContaining({ owner: 'chat', path: '/mix.wav', startSeconds: 0.2, endSeconds: 2.5, volumeGain: 1, playbackRate: 1 }));
  });

  it('stops what the player started when the editor was stopped while it was starting', async () => {
    let started: (status: unknown) => void = () => undefined;
    player.play.mockImplementationOnce(() => new Promise((resolve) => (started = resolve)));
    renderEditor();
    await waitFor(() => expect(playAll().disabled).toBe(false));
    fireEvent.click(playAll());
    await waitFor(() => expect(player.play).toHaveBeenCalledTimes(1));
    act(() => emitPageEvent(pageEvents.suspendAudioPreview));
    const stopsBefore = player.stop.mock.calls.length;
    await act(async () => started({ state: 'playing', position: 0, rangeEnd: 2.5, rate: 1 }));
    await waitFor(() => expect(player.stop.mock.calls.length).toBe(stopsBefore + 1));
    expect(playAll().getAttribute('aria-pressed')).toBe('false');
  });

  it('refuses a mix louder than -1 dBFS', async () => {
    renderEditor(callbacks(() => Promise.resolve(safeMix({ peakDbfs: -0.5 }))));
    await waitFor(() => expect(editor().dataset.mixState).toBe('failed'));
    expect(playAll().disabled).toBe(true);
  });

  it('muting every clip disables play all and leaves the mix idle', async () => {
    renderEditor();
    await waitFor(() => expect(playAll().disabled).toBe(false));
    fireEvent.click(screen.getByRole('button', { name: 'Mute' }));
    fireEvent.pointerDown(moveArea('b'), { button: 0, isPrimary: true, pointerId: 1, clientX: 10 });
    fireEvent.pointerUp(moveArea('b'), { button: 0, isPrimary: true, pointerId: 1, clientX: 10 });
    fireEvent.click(await screen.findByRole('button', { name: 'Mute' }));
    await waitFor(() => expect(editor().dataset.mixState).toBe('idle'));
    expect(playAll().disabled).toBe(true);
  });

  it('a press that travels less than the threshold plays the clip; a longer one moves it', async () => {
    const { props } = renderEditor();
    await waitFor(() => expect(playAll().disabled).toBe(false));
    const area = moveArea('b');
    fireEvent.pointerDown(area, { button: 0, isPrimary: true, pointerId: 1, clientX: 300 });
    fireEvent.pointerMove(area, { pointerId: 1, clientX: 302 });
    fireEvent.pointerUp(area, { pointerId: 1, clientX: 302 });
    await waitFor(() => expect(player.play).toHaveBeenCalled());
    expect(props.onPreviewMix).toHaveBeenLastCalledWith(['a']);
    expect(props.onTimingEdit).not.toHaveBeenCalled();
    await waitFor(() => expect(props.onCandidatePreview).toHaveBeenCalledWith('b', 4));

    fireEvent.pointerDown(area, { button: 0, isPrimary: true, pointerId: 2, clientX: 300 });
    fireEvent.pointerMove(area, { pointerId: 2, clientX: 340 });
    fireEvent.pointerUp(area, { pointerId: 2, clientX: 340 });
    // 40 px of the 1000 px lane over the 6.5 s viewport (2.5 s of clips, 2 s lead, 2 s tail): 0.26 s.
    await waitFor(() => expect(props.onTimingEdit).toHaveBeenCalledTimes(1));
    const [clipId, timing] = props.onTimingEdit.mock.calls[0]!;
    expect(clipId).toBe('b');
    expect(timing.startMs).toBe(760);
    expect(timing).toMatchObject({ sourceIn: 0, sourceOut: 2 });
  });

  it('saves timing edits one after another, moving later ones onto the lowered lead', async () => {
    const order: string[] = [];
    let finishFirst: () => void = () => undefined;
    const props = callbacks();
    props.onTimingEdit.mockImplementationOnce((clipId, timing) => {
      order.push(`start ${clipId} ${timing.startMs}`);
      return new Promise<void>((resolve) => (finishFirst = resolve));
    });
    props.onTimingEdit.mockImplementation((clipId, timing) => {
      order.push(`start ${clipId} ${timing.startMs}`);
      return Promise.resolve();
    });
    renderEditor(props);
    await waitFor(() => expect(playAll().disabled).toBe(false));
    // "a" 50 ms into the lead, then "b" 50 ms later, both drawn on the 2000 ms lead.
    fireEvent.keyDown(moveArea('a'), { key: 'ArrowLeft' });
    fireEvent.keyDown(moveArea('b'), { key: 'ArrowRight' });
    await waitFor(() => expect(order).toEqual(['start a -50']));
    await act(async () => finishFirst());
    // The server's lead is now 1950 ms: "b" at 550 on the 2000 ms lead is 600 there.
    await waitFor(() => expect(order).toEqual(['start a -50', 'start b 600']));
  });

  it('switching to the next candidate from the last wraps to the first', async () => {
    const shown = composition();
    shown.clips[0] = { ...shown.clips[0]!, assetId: 3 };
    const { props } = renderEditor(callbacks(), shown);
    fireEvent.click(screen.getByRole('button', { name: 'Next candidate sound' }));
    await waitFor(() => expect(props.onEdit).toHaveBeenCalled());
    const [clips, operation] = props.onEdit.mock.calls[0] as unknown as [ChatComposition['clips'], unknown];
    expect(operation).toEqual({ type: 'replace_clip', clipId: 'a', assetId: 1 });
    expect(clips[0]).toMatchObject({ assetId: 1, name: 'Slam', path: '/s/slam.wav', sourceIn: 0, sourceOut: 1 });
    expect(props.onCandidateExposure).toHaveBeenCalledWith('a', 1);
  });

  it('refines the selected clip from the prompt, which Escape and focusing a clip close', async () => {
    const { props } = renderEditor();
    const open = () => fireEvent.click(screen.getByRole('button', { name: 'Refine this sound' }));
    open();
    const prompt = await screen.findByPlaceholderText('e.g. shorter and brighter, less low end, no ambience');
    expect(document.activeElement).toBe(prompt);
    const findAgain = screen.getByRole<HTMLButtonElement>('button', { name: 'Find again' });
    fireEvent.change(prompt, { target: { value: '   ' } });
    expect(findAgain.disabled).toBe(true);
    fireEvent.change(prompt, { target: { value: '  brighter  ' } });
    fireEvent.click(findAgain);
    await waitFor(() => expect(props.onRefine).toHaveBeenCalledWith('a', 'brighter'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    open();
    await screen.findByRole('dialog');
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // Tabbing back onto the clip that is already selected closes the prompt too.
    open();
    await screen.findByRole('dialog');
    act(() => screen.getByRole('button', { name: /^Drag to move: /, pressed: true }).focus());
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('zooms by quarter steps between 1 and 4 while it is the current editor', async () => {
    renderEditor();
    const timeline = document.querySelector<HTMLElement>('.ct-timeline')!;
    const zoom = () => Number(timeline.dataset.timelineZoom);
    await act(async () => run('chat.composition.waveform.stretchIncrease'));
    expect(zoom()).toBe(1);
    act(() => timeline.focus());
    for (let i = 0; i < 14; i += 1) await act(async () => run('chat.composition.waveform.stretchIncrease'));
    expect(zoom()).toBe(4);
    await act(async () => run('chat.composition.waveform.stretchDecrease'));
    expect(zoom()).toBe(3.75);
    await act(async () => run('chat.composition.waveform.stretchReset'));
    expect(zoom()).toBe(1);
    await act(async () => run('chat.composition.waveform.stretchDecrease'));
    expect(zoom()).toBe(1);
  });

  it('stays the current editor when focus goes to nothing under the pointer, as after a click', async () => {
    renderEditor();
    const timeline = document.querySelector<HTMLElement>('.ct-timeline')!;
    const zoomIn = async () => act(async () => run('chat.composition.waveform.stretchIncrease'));
    fireEvent.pointerEnter(editor());
    act(() => moveArea('a').focus());
    // The app root takes the focus from the clicked clip.
    act(() => moveArea('a').blur());
    await zoomIn();
    expect(timeline.dataset.timelineZoom).toBe('1.25');

    // With the pointer gone and no focus inside, it is no longer current.
    fireEvent.pointerLeave(editor());
    await zoomIn();
    expect(timeline.dataset.timelineZoom).toBe('1.25');

    // Focus leaving for nothing while the pointer is elsewhere lets it go as well.
    act(() => moveArea('a').focus());
    act(() => moveArea('a').blur());
    await zoomIn();
    expect(timeline.dataset.timelineZoom).toBe('1.25');
  });

  it('starting playback in one editor stops the playing state of another', async () => {
    function Two() {
      const [first] = useState(callbacks);
      const [second] = useState(callbacks);
      return (
        <CommandProvider activeModule="chat" preferencesOpen={false}>
          <CompositionTimelineEditor composition={composition()} busy={false} lang="en" {...first} />
          <CompositionTimelineEditor composition={composition({ id: 'cmp-2' })} busy={false} lang="en" {...second} />
        </CommandProvider>
      );
    }
    const claims: string[] = [];
    const off = listenPageEvent(pageEvents.chatAudioPreviewClaim, (detail) => claims.push(String(detail.compositionId)));
    render(<Two />);
    const [firstPlay, secondPlay] = await waitFor(() => {
      const buttons = screen.getAllByRole('button', { name: 'Play all' });
      buttons.forEach((button) => expect((button as HTMLButtonElement).disabled).toBe(false));
      return buttons;
    });
    fireEvent.click(firstPlay!);
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'Stop' })).toHaveLength(1));
    fireEvent.click(secondPlay!);
    await waitFor(() => expect(editor('cmp-2').querySelector('.ct-play-all')?.getAttribute('aria-pressed')).toBe('true'));
    expect(editor('cmp-1').querySelector('.ct-play-all')?.getAttribute('aria-pressed')).toBe('false');
    expect(claims).toEqual(['cmp-1', 'cmp-2']);
    off();
  });
});
