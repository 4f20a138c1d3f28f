// Sending sounds out of the library: renders and spots, the DAW transfer hook, the native
// drag-out with its return detection, the in-page pointer drag, and what the sound learning hears
// of them.
export * from './transferRequests';
export * from './transferKey';
export * from './sharedRenders';
export * from './dragPathNormalization';
export * from './nativeDragOut';
export * from './useDawTransfer';
export * from './assetPointerDrag';
export * from './soundSearchLearningContext';
export * from './recordPreferenceEvent';
