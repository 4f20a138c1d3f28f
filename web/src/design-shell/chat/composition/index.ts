// The composition timeline editor and its maths.
export { CompositionTimelineEditor, type CompositionTimelineEditorProps } from './CompositionTimelineEditor';
export { compositionTimelineConstants } from './compositionTimelineConstants';
export { layoutCompositionClips, editorLayoutMode, type CompositionLayout, type CompositionLayoutMode, type LaidOutClip } from './layoutCompositionClips';
export { applyTimingEdit, normalizeClipTiming, clipSourceDuration, type TimingEditMode } from './clipTiming';
