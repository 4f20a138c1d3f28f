// The waveform view parts shared by the sound library's waveform panel and the project library's
// preview player.
export * from './clockText';
export * from './rulerTicks';
export * from './WaveformTimeRuler';
export * from './playheadPosition';
export * from './channelLanes';
export * from './waveformSelectionGesture';
export * from './selectionHandleGesture';
export * from './WaveSelection';
export * from './SelectionTransferControl';
export * from './sliderValue';
export * from './WaveformSlider';
export * from './playbackRate';
