// One composition in the chat thread: its summary, play all with the safe mix, import to
// REAPER, the zoomable timeline whose clips move and trim, and the selected clip's card. Every
// change goes to the sidecar through the callbacks; the editor keeps drafts and caches only.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { startAssetPointerDrag } from '../../transfer';
import { Icon } from '../../Icon';
import { bridgeErrorMessage, suspendAudioPreview } from '../../sound';
import { isIntersectingNow } from '../../latestIntersection';
import type { ChatComposition, ClipTiming, CompositionClip, CompositionOperation, CompositionPreviewMix } from '../chatTypes';
import { cycledCandidate, rankedCandidates, replaceClipWithCandidate } from './candidateCycling';
import { applyTimingEdit, clipSourceDuration, clipTiming, compositionLeadMs, normalizeClipTiming, sameTiming, startOnLead, type TimingEditMode } from './clipTiming';
import type { ClipHandlers } from './CompositionClipView';
import { CompositionTimeline } from './CompositionTimeline';
import { compositionSummary } from './compositionSummary';
import { compositionText, type CompositionLanguage } from './compositionTexts';
import { compositionTimelineConstants as limits } from './compositionTimelineConstants';
import { toastFailure, toastText } from './compositionToast';
import { editorLayoutMode, layoutCompositionClips, type LaidOutClip } from './layoutCompositionClips';
import { loudMixMessage, mutedKey, playAllStart, previewFailureText, revisionSteps, soloRange } from './previewMixModel';
import { SelectedClipCard } from './SelectedClipCard';
import { anchoredScrollLeft, baseViewportSeconds, clipCentreRatio, contentSeconds, latestEndSeconds, nextViewportSeconds, steppedZoom } from './timelineViewport';
import { useClipPointerEdit, type DragDraft } from './useClipPointerEdit';
import { clearCurrentCompositionEditor as clearEditor, makeCurrentCompositionEditor as setCurrentEditor } from './currentCompositionEditor';
import { useCompositionCommands } from './useCompositionCommands';
import { useCompositionPlayback } from './useCompositionPlayback';
import { usePreviewMixes } from './usePreviewMixes';
import { useTimingSaves } from './useTimingSaves';
import './CompositionTimelineEditor.css';

export interface CompositionTimelineEditorProps {
  composition: ChatComposition;
  onEdit: (clips: CompositionClip[], operation: CompositionOperation) => Promise<void>;
  onTimingEdit: (clipId: string, timing: ClipTiming) => Promise<void>;
  onRevision: (direction: 'undo' | 'redo') => Promise<void>;
  onSend: () => Promise<void>;
  onRefine: (clipId: string, prompt: string) => Promise<void>;
  onPreviewMix: (mutedClipIds: string[]) => Promise<CompositionPreviewMix>;
  onCandidateExposure: (clipId: string, assetId: number) => void | Promise<void>;
  onCandidatePreview: (clipId: string, assetId: number) => void | Promise<void>;
  busy: boolean;
  lang: CompositionLanguage;
}

const isPositiveInteger = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value > 0;

/** The clips as shown: drafts and pending saves laid over the composition's, moved onto the current lead. */
function displayClips(clips: readonly CompositionClip[], overlays: ReadonlyMap<string, { timing: ClipTiming; leadMs: number }>, leadMs: number): CompositionClip[] {
  return clips.map((clip) => {
    const overlay = overlays.get(clip.id);
    if (!overlay) return clip;
    return { ...clip, startMs: startOnLead(overlay.timing.startMs, overlay.leadMs, leadMs), sourceIn: overlay.timing.sourceIn, sourceOut: overlay.timing.sourceOut };
  });
}

export function CompositionTimelineEditor(props: CompositionTimelineEditorProps) {
  const { composition, busy, lang } = props;
  const latest = useRef(props);
  latest.current = props;
  const editorKey = useRef(Symbol('composition-editor')).current;
  // Whether the pointer is over the editor now.
  const pointerInside = useRef(false);
  const rootRef = useRef<HTMLDivElement | null>(null);
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const clips = composition.clips;
  const head = composition.headRevisionId ?? '';
  const leadFromComposition = compositionLeadMs(composition.timelineVisualLeadMs);

  const [selectedId, setSelectedId] = useState<string | null>(clips[0]?.id ?? null);
  const [muted, setMuted] = useState<ReadonlySet<string>>(new Set());
  const [zoom, setZoom] = useState<number>(limits.zoomDefault);
  const [refine, setRefine] = useState<{ clipId: string; text: string } | null>(null);
  const [draft, setDraft] = useState<DragDraft | null>(null);
  const leadMs = leadFromComposition;
  const [savedTick, setSavedTick] = useState(0);
  const [cardDragging, setCardDragging] = useState(false);
  const dragging = useRef(false);

  const mixes = usePreviewMixes({ compositionId: composition.id, headRevisionId: head, clips, lang, onPreviewMix: (ids) => latest.current.onPreviewMix(ids) });
  const playback = useCompositionPlayback(composition.id);
  const mutedRef = useRef(muted);
  mutedRef.current = muted;
  const saves = useTimingSaves(
    {
      lang,
      onTimingEdit: (clipId, timing) => latest.current.onTimingEdit(clipId, timing),
      // The mix is prepared once the answer of the last save has been rendered.
      onAllSaved: () => {
        setDraft(null);
        setSavedTick((tick) => tick + 1);
      },
    },
    leadFromComposition,
  );

  // The lead as the server last showed it.
  useEffect(() => {
    saves.serverLeadMs.current = leadFromComposition;
  }, [leadFromComposition, saves.serverLeadMs]);
  const prepareMix = mixes.prepare;
  const savesRunning = saves.countRef;
  useEffect(() => {
    if (savedTick > 0 && savesRunning.current === 0) void prepareMix(mutedRef.current);
  }, [savedTick, savesRunning, prepareMix]);

  // Layout of what is shown.
  const baseLayout = useMemo(() => layoutCompositionClips(clips, editorLayoutMode(composition)), [clips, composition]);
  const overlays = useMemo(() => {
    const map = new Map<string, { timing: ClipTiming; leadMs: number }>(saves.pending);
    if (draft) map.set(draft.clipId, { timing: draft.timing, leadMs: draft.leadMs });
    return map;
  }, [saves.pending, draft]);
  const shownClips = useMemo(() => displayClips(clips, overlays, leadMs), [clips, overlays, leadMs]);
  const mode = editorLayoutMode(composition);
  const layout = useMemo(() => layoutCompositionClips(shownClips, mode), [shownClips, mode]);
  const leadSeconds = leadMs / 1000;

  // Viewports: the base one fixed per composition, the current one following the content.
  const [baseViewport, setBaseViewport] = useState(() => baseViewportSeconds(baseLayout.duration, leadFromComposition / 1000));
  const [storedViewport, setStoredViewport] = useState(baseViewport);
  const content = contentSeconds(layout.duration, leadSeconds);
  const moveDragViewport = draft && draft.mode === 'move' ? draft.viewportDuration : null;
  const viewport = nextViewportSeconds(storedViewport, content, moveDragViewport);
  useEffect(() => {
    if (moveDragViewport === null && viewport !== storedViewport) setStoredViewport(viewport);
  }, [moveDragViewport, viewport, storedViewport]);

  // A new composition starts over.
  const shownId = useRef(composition.id);
  useEffect(() => {
    if (shownId.current === composition.id) return;
    shownId.current = composition.id;
    const base = baseViewportSeconds(baseLayout.duration, leadFromComposition / 1000);
    setBaseViewport(base);
    setStoredViewport(base);
    setDraft(null);
    saves.reset(leadFromComposition);
    setSelectedId(clips[0]?.id ?? null);
    playback.stop();
    mixes.clearCaches();
    void mixes.prepare(mutedRef.current);
  }, [composition.id, baseLayout.duration, leadFromComposition, clips, saves, playback, mixes]);

  // The selection follows the clips.
  useEffect(() => {
    if (selectedId === null || !clips.some((clip) => clip.id === selectedId)) setSelectedId(clips[0]?.id ?? null);
  }, [clips, selectedId]);

  // Pending saves end once the composition shows their timing (or the clip is gone).
  const setPending = saves.setPending;
  useEffect(() => {
    setPending((map) => {
      let changed = false;
      const next = new Map(map);
      for (const [clipId, entry] of map) {
        const clip = clips.find((candidate) => candidate.id === clipId);
        const shown = clip ? normalizeClipTiming({ startMs: startOnLead(entry.timing.startMs, entry.leadMs, leadFromComposition), sourceIn: entry.timing.sourceIn, sourceOut: entry.timing.sourceOut }, -Infinity) : null;
        if (!clip || (shown && sameTiming(shown, normalizeClipTiming({ startMs: clip.startMs ?? Number.NaN, sourceIn: clip.sourceIn ?? 0, sourceOut: clip.sourceOut ?? 0 }, -Infinity)))) {
          next.delete(clipId);
          changed = true;
        }
      }
      return changed ? next : map;
    });
  }, [clips, leadFromComposition, setPending]);

  // The first mix: once the editor has come into view (or at once where that cannot be seen).
  const [seen, setSeen] = useState(typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const root = rootRef.current;
    if (seen || !root) return;
    const observer = new IntersectionObserver((entries) => {
      if (isIntersectingNow(entries, root)) setSeen(true);
    });
    observer.observe(root);
    return () => observer.disconnect();
  }, [seen]);
  useEffect(() => {
    if (seen && clips.length > 0) void mixes.prepare(mutedRef.current);
    // Only the first sight prepares; later changes have their own triggers.
  }, [seen]);

  // Head changes: own saves only count down; any other change starts the mix over.
  const shownHead = useRef({ id: composition.id, head, revision: composition.revision ?? 0 });
  useEffect(() => {
    const before = shownHead.current;
    shownHead.current = { id: composition.id, head, revision: composition.revision ?? 0 };
    if (before.id !== composition.id || before.head === head) return;
    if (saves.ownChanges.current > 0) {
      saves.ownChanges.current = Math.max(0, saves.ownChanges.current - Math.max(1, (composition.revision ?? 0) - before.revision));
      return;
    }
    playback.stop();
    if (saves.countRef.current > 0) {
      mixes.drop('saving');
      return;
    }
    if (!dragging.current) setDraft(null);
    if (seen) void mixes.prepare(mutedRef.current);
  }, [composition.id, head, composition.revision, saves, playback, mixes, seen]);

  const laidOut = (clipId: string | null): LaidOutClip | undefined => layout.clips.find((entry) => entry.clip.id === clipId);
  const selected = laidOut(selectedId);
  const steps = revisionSteps(composition.headRevisionId, composition.revisions);
  const hasClips = clips.length > 0;
  const allMuted = hasClips && clips.every((clip) => muted.has(clip.id));
  const mixCurrent = mixes.state === 'ready' && mixes.prepared !== null && mixes.prepared.headRevisionId === head && mixes.prepared.mutedKey === mutedKey(muted);
  const canPlayAll = mixCurrent && draft === null && saves.count === 0 && !busy && !allMuted;
  const playingAll = playback.playing?.kind === 'all';

  // Playback.
  const playAll = useCallback(async () => {
    if (playingAll) {
      playback.stop();
      return;
    }
    if (!canPlayAll || !mixes.prepared) return;
    const mix = mixes.prepared.mix;
    if (mix.peakDbfs > limits.peakLimitDbfs) {
      toastText(loudMixMessage(mix.peakDbfs, lang));
      return;
    }
    const starts = layout.clips.filter((entry) => !muted.has(entry.clip.id)).map((entry) => entry.start);
    const position = playAllStart(mix, starts);
    try {
      await playback.start({ kind: 'all' }, { path: mix.path, rangeStart: position, position, end: mix.durationSeconds });
    } catch (failure) {
      mixes.clearCaches();
      mixes.drop('failed');
      toastFailure(failure, compositionText('mixFailed', lang));
    }
  }, [playingAll, canPlayAll, mixes, lang, layout, muted, playback]);

  const playSolo = useCallback(
    async (clipId: string) => {
      if (playback.playing?.kind === 'solo' && playback.playing.clipId === clipId) {
        playback.stop();
        return;
      }
      const entry = laidOut(clipId);
      if (!entry) return;
      playback.stop();
      try {
        await saves.queueDrained();
        const mix = await mixes.soloMix(entry.clip);
        const range = soloRange(mix, entry.start, entry.length);
        const started = await playback.start({ kind: 'solo', clipId }, { path: mix.path, rangeStart: range.start, position: range.position, end: range.end });
        if (started) void Promise.resolve(latest.current.onCandidatePreview(clipId, entry.clip.assetId)).catch(() => undefined);
      } catch (failure) {
        mixes.clearCaches();
        const message = failure instanceof Error ? failure.message : String(failure);
        toastText(message.trim() === '' ? compositionText('previewFailed', lang) : previewFailureText(message, lang));
      }
    },
    // laidOut reads the current layout.
    [playback, saves, mixes, lang, layout],
  );

  // Committing a timing edit.
  const commitTiming = useCallback(
    (clipId: string, timing: ClipTiming, origin: ClipTiming, editLeadMs: number) => {
      const next = normalizeClipTiming(timing, -editLeadMs);
      if (sameTiming(next, normalizeClipTiming(origin, -editLeadMs))) {
        setDraft(null);
        return;
      }
      playback.stop();
      mixes.drop('saving');
      saves.save(clipId, next, editLeadMs);
      setDraft(null);
    },
    [playback, mixes, saves],
  );

  const originOf = (entry: LaidOutClip): ClipTiming => clipTiming(entry.clip, entry.start);

  const pointer = useClipPointerEdit({
    onActivate: (press) => {
      dragging.current = true;
      playback.stop();
      if (press.mode === 'move') setStoredViewport(press.viewport);
    },
    onDraft: (next) => {
      if (next === null) dragging.current = false;
      setDraft(next);
    },
    onCommit: (done, origin) => {
      dragging.current = false;
      commitTiming(done.clipId, done.timing, origin, done.leadMs);
    },
    onClick: (clipId) => void playSolo(clipId),
  });

  const onPress = (event: ReactPointerEvent<HTMLElement>, clip: CompositionClip, editMode: TimingEditMode) => {
    setSelectedId(clip.id);
    setRefine(null);
    if (busy && saves.count === 0) return;
    const entry = laidOut(clip.id);
    const lane = (event.currentTarget as HTMLElement).closest('.ct-lane');
    if (!entry || !lane) return;
    event.stopPropagation();
    pointer.onPointerDown(event, {
      clipId: clip.id,
      mode: editMode,
      origin: originOf(entry),
      sourceDuration: clipSourceDuration(entry.clip),
      viewport,
      leadMs,
      laneWidth: lane.getBoundingClientRect().width,
    });
  };

  const onKey = (event: KeyboardEvent<HTMLElement>, clip: CompositionClip, editMode: TimingEditMode) => {
    const entry = laidOut(clip.id);
    if (!entry) return;
    if (editMode === 'move' && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      void playSolo(clip.id);
      return;
    }
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    if (busy && saves.count === 0) return;
    const keyMode: TimingEditMode = editMode !== 'move' ? editMode : event.shiftKey ? 'trim-end' : event.altKey ? 'trim-start' : 'move';
    if (keyMode === 'move') setStoredViewport(viewport);
    const delta = event.key === 'ArrowLeft' ? -limits.keyStepSeconds : limits.keyStepSeconds;
    const origin = originOf(entry);
    const timing = applyTimingEdit(keyMode, origin, delta, clipSourceDuration(entry.clip), latestEndSeconds(viewport), -leadMs);
    commitTiming(clip.id, timing, origin, leadMs);
  };

  // Hover preparation of solo mixes.
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const onHover = (clip: CompositionClip, hovering: boolean) => {
    clearTimeout(hoverTimer.current);
    if (!hovering) return;
    hoverTimer.current = setTimeout(() => {
      if (latest.current.busy || dragging.current || saves.countRef.current > 0) return;
      mixes.soloMix(clip).catch(() => undefined);
    }, limits.hoverDelayMs);
  };
  useEffect(() => () => clearTimeout(hoverTimer.current), []);

  const latestClipHandlers = useRef<ClipHandlers | null>(null);
  latestClipHandlers.current = {
    onPress,
    onKey,
    // Focusing a clip, the selected one included, selects it and closes the refine prompt.
    onFocus: (_event, clip) => {
      setRefine(null);
      setSelectedId(clip.id);
      onHover(clip, true);
    },
    onHover,
  };
  const clipHandlers = useMemo<ClipHandlers>(
    () => ({
      onPress: (event, clip, editMode) => latestClipHandlers.current?.onPress(event, clip, editMode),
      onKey: (event, clip, editMode) => latestClipHandlers.current?.onKey(event, clip, editMode),
      onFocus: (event, clip) => latestClipHandlers.current?.onFocus(event, clip),
      onHover: (clip, hovering) => latestClipHandlers.current?.onHover(clip, hovering),
    }),
    [],
  );

  // Editing actions.
  const toggleMute = (clipId: string) => {
    const next = new Set(muted);
    if (next.has(clipId)) next.delete(clipId);
    else next.add(clipId);
    setMuted(next);
    playback.stop();
    void mixes.prepare(next);
  };

  const cycle = async (direction: 1 | -1) => {
    if (busy || !selected) return;
    const candidate = cycledCandidate(rankedCandidates(selected.clip), selected.clip.assetId, direction);
    if (!candidate) return;
    void Promise.resolve(latest.current.onCandidateExposure(selected.clip.id, candidate.assetId)).catch(() => undefined);
    playback.stop();
    mixes.drop();
    const edit = replaceClipWithCandidate(clips, selected.clip.id, candidate);
    try {
      await latest.current.onEdit(edit.clips, edit.operation);
    } catch (failure) {
      toastFailure(failure, compositionText('replaceFailed', lang));
      void mixes.prepare(mutedRef.current);
    }
  };

  const changeRevision = useCallback(
    async (direction: 'undo' | 'redo') => {
      playback.stop();
      mixes.drop();
      setRefine(null);
      try {
        await latest.current.onRevision(direction);
      } catch (failure) {
        toastFailure(failure, compositionText('revisionFailed', lang));
        void mixes.prepare(mutedRef.current);
      }
    },
    [playback, mixes, lang],
  );

  const send = useCallback(async () => {
    try {
      await latest.current.onSend();
      suspendAudioPreview();
    } catch (failure) {
      toastText(bridgeErrorMessage(failure, lang, compositionText('sendFailed', lang)));
    }
  }, [lang]);

  const findAgain = async () => {
    if (!refine || refine.text.trim() === '' || busy) return;
    playback.stop();
    try {
      await latest.current.onRefine(refine.clipId, refine.text.trim());
      setRefine(null);
    } catch (failure) {
      toastFailure(failure, compositionText('replaceFailed', lang));
    }
  };

  // Zoom that keeps the selected clip's centre in view.
  const zoomAnchor = useRef<{ ratio: number; scrollLeft: number; scrollWidth: number } | null>(null);
  const changeZoom = useCallback(
    (step: 'increase' | 'decrease' | 'reset') => {
      const next = steppedZoom(zoom, step);
      if (next === zoom) return;
      const scroller = scrollRef.current;
      const entry = selected ?? layout.clips[0];
      if (scroller && entry) zoomAnchor.current = { ratio: clipCentreRatio(leadSeconds, entry.start, entry.length, viewport), scrollLeft: scroller.scrollLeft, scrollWidth: scroller.scrollWidth };
      setZoom(next);
    },
    [zoom, selected, layout, leadSeconds, viewport],
  );
  useLayoutEffect(() => {
    const anchor = zoomAnchor.current;
    const scroller = scrollRef.current;
    zoomAnchor.current = null;
    if (!anchor || !scroller) return;
    scroller.scrollLeft = anchoredScrollLeft(anchor, anchor.ratio, { scrollWidth: scroller.scrollWidth, clientWidth: scroller.clientWidth });
  }, [zoom]);

  useCompositionCommands(editorKey, {
    hasClips,
    busy,
    canUndo: steps.canUndo,
    canRedo: steps.canRedo,
    canPlayPause: hasClips && (playingAll || canPlayAll),
    zoom: changeZoom,
    revision: (direction) => void changeRevision(direction),
    playPause: () => void playAll(),
    send: () => void send(),
  });

  // The selected clip's card starts the page's sound drag.
  const onCardPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!selected || !isPositiveInteger(selected.clip.assetId)) return;
    if (event.target instanceof Element && event.target.closest('button, textarea, .ct-card-text')) return;
    startAssetPointerDrag(event.nativeEvent, { kind: 'sound-assets', assets: [{ id: selected.clip.assetId, name: selected.clip.name ?? `#${selected.clip.assetId}` }] }, {
      onStart: () => setCardDragging(true),
      onEnd: () => setCardDragging(false),
    });
  };

  const summary = compositionSummary(composition, layout.laneCount, lang);
  const layered = composition.layoutMode === 'overlap' || layout.laneCount > 1;
  const playingClip = (clip: CompositionClip) => (playback.playing?.kind === 'solo' && playback.playing.clipId === clip.id) || (playingAll && !muted.has(clip.id));

  return (
    <div
      ref={rootRef}
      className="ct-editor"
      data-composition-id={composition.id}
      data-mix-state={mixes.state}
      data-head-revision={head}
      onPointerEnter={() => {
        pointerInside.current = true;
        setCurrentEditor(editorKey);
      }}
      onPointerLeave={(event) => {
        pointerInside.current = false;
        if (!event.currentTarget.contains(document.activeElement)) clearEditor(editorKey);
      }}
      onFocus={() => setCurrentEditor(editorKey)}
      onBlur={(event) => {
        // Focus going to nothing while the pointer is over the editor (the app root blurs what a
        // click focused) leaves it current; the pointer leaving decides then.
        const next = event.relatedTarget as Node | null;
        if (next === null ? !pointerInside.current : !event.currentTarget.contains(next)) clearEditor(editorKey);
      }}
    >
      <p className="ct-summary">{summary}</p>
      {hasClips ? (
        <>
          <div className="ct-play-row" onPointerEnter={() => mixes.state === 'failed' && void mixes.prepare(muted)}>
            <button type="button" className="ct-play-all" disabled={!playingAll && !canPlayAll} aria-pressed={playingAll} onClick={() => void playAll()}>
              <Icon name={playingAll ? 'pause' : 'play'} />
              <span>{compositionText(playingAll ? 'stop' : 'playAll', lang)}</span>
            </button>
            <span className="ct-duration">{baseLayout.duration.toFixed(1)}s</span>
            <span className="ct-peak-badge" title={compositionText('peakBadge', lang)}>
              {compositionText('peakBadge', lang)}
            </span>
            <span className="ct-spacer" />
            <button type="button" className="ct-send" disabled={busy} onClick={() => void send()}>
              {compositionText('send', lang)}
            </button>
          </div>
          <div className="ct-heading">
            <strong>{compositionText('timelineHeading', lang)}</strong>
            <span>{compositionText('timelineHelp', lang)}</span>
          </div>
          <CompositionTimeline
            ref={scrollRef}
            layout={layout}
            layered={layered}
            leadSeconds={leadSeconds}
            viewport={viewport}
            baseViewport={baseViewport}
            zoom={zoom}
            lang={lang}
            zoomShortcut=""
            clipState={(clip) => ({ selected: clip.id === selectedId, playing: playingClip(clip), muted: muted.has(clip.id), editing: overlays.has(clip.id) })}
            handlers={clipHandlers}
          />
          {selected ? (
            <SelectedClipCard
              clip={selected.clip}
              start={selected.start}
              length={selected.length}
              candidateCount={rankedCandidates(selected.clip).length}
              playing={playback.playing?.kind === 'solo' && playback.playing.clipId === selected.clip.id}
              muted={muted.has(selected.clip.id)}
              busy={busy}
              dragging={cardDragging}
              lang={lang}
              refineText={refine?.clipId === selected.clip.id ? refine.text : null}
              onPlay={() => void playSolo(selected.clip.id)}
              onMute={() => toggleMute(selected.clip.id)}
              onCycle={(direction) => void cycle(direction)}
              onOpenRefine={() => setRefine({ clipId: selected.clip.id, text: '' })}
              onRefineText={(text) => setRefine({ clipId: selected.clip.id, text })}
              onCloseRefine={() => setRefine(null)}
              onFindAgain={() => void findAgain()}
              onPlayHover={(hovering) => onHover(selected.clip, hovering)}
              onCardPointerDown={onCardPointerDown}
            />
          ) : null}
        </>
      ) : null}
    </div>
  );
}
