// Sound helpers shared by every module that plays or draws sounds: the preview client and its owner
// protocol, waveforms, and the sound-database scope.
export * from './previewEvents';
export * from './previewClient';
export * from './previewCommandId';
export * from './previewClock';
export * from './previewOwnerProtocol';
export * from './previewRanges';
export * from './previewVolume';
export * from './waveformDecode';
export * from './serverTiming';
export * from './waveformFetch';
export * from './projectWaveform';
export * from './audibleRegions';
export * from './waveformSvgPath';
export * from './bridgeErrorMessage';
export * from './queryParams';
export * from './soundScope';
export * from './soundModuleHelpers';
