export { hostBridge, isDesktopHost } from './hostBridge';
export type { QuillarbyHostBridge } from './hostBridge';
