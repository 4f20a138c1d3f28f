// The fixed measures of the composition timeline editor.
export const compositionTimelineConstants = {
  /** Between a card and its floating panel. */
  panelGapPx: 6,
  /** Floating panels keep this far from the window and thread edges. */
  panelMarginPx: 12,
  /** A panel opens below when at least this much (or its height) fits. */
  openBelowSpacePx: 120,
  /** A preview mix louder than this is refused. */
  peakLimitDbfs: -1,
  /** Shortest clip and trim step floor. */
  minimumClipSeconds: 0.01,
  /** Empty time after the last clip; also the largest lead. */
  tailSeconds: 2,
  /** Pointer travel before a press becomes a drag. */
  dragThresholdPx: 3,
  /** One arrow-key move or trim. */
  keyStepSeconds: 0.05,
  /** Delay of the single retry of a clip waveform. */
  waveformRetryMs: 60,
  zoomMin: 1,
  zoomMax: 4,
  zoomStep: 0.25,
  zoomDefault: 1,
  /** Solo mixes kept per editor. */
  mixCacheEntries: 32,
  /** Before a hovered clip's solo mix is prepared. */
  hoverDelayMs: 120,
  /** The lead shown before 0 when the composition names none, and the largest one. */
  defaultLeadMs: 2000,
  maxLeadMs: 2000,
  laneHeightPx: 34,
  handleWidthPx: 8,
  minimumClipWidthPercent: 0.8,
  minimumClipWidthPx: 30,
  /** Clip waveforms start loading this far from the visible area. */
  waveformMarginPx: 280,
} as const;
