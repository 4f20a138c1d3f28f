import './design-shell.css';

export { AppFrame } from './AppFrame';
export {
  openFileDialog,
  saveFileDialog,
  type OpenDialogOptions,
  type SaveDialogOptions,
  type DialogFilter,
} from './fileDialogs';
export * from './appearance';
export { useAppliedAppearance } from './useAppliedAppearance';
export { useFollowedAppearance } from './useFollowedAppearance';
export { PageProviders } from './PageProviders';
export { ContextMenu, contextMenuMargin } from './ContextMenu';
export { createQueryClient } from './createQueryClient';
export { formatCompactCount } from './formatCompactCount';
export { Icon } from './Icon';
export { IconButton, type IconButtonProps } from './IconButton';
export { showErrorToast } from './showErrorToast';
export { SuppressNativeContextMenu } from './SuppressNativeContextMenu';
export { Toast, type ToastKind } from './Toast';
export * from './commands/commandRegistry';
export * from './commands/chords';
export * from './commands/CommandProvider';
export { PreferencesCommandProvider } from './commands/PreferencesCommandProvider';
export * from './settingsClient';
export * from './settingsHooks';
export * from './navigation';
export { useNavigationScope } from './useNavigationScope';
export { autoPlayStorageKey, getAutoPlay, setAutoPlay, useFollowedAutoPlay } from './autoPlaySetting';
export * from './sound';
export * from './preferencesHost';
export * from './preferencesTabs';
export { useLatestToast } from './useLatestToast';
export { isModalDialogOpen, useModalDialog } from './modalDialogs';
