// The skill parts of the chat panel: labels, search, icon, menu, host picker, preset editor and the
// pane's binding.
export * from './chatHosts';
export * from './skillLabels';
export * from './skillSearch';
export * from './skillBinding';
export { useSkillBinding, type SkillBindingControls, type SkillBindingUpdate } from './useSkillBinding';
export { SkillIcon, skillIconKey, skillIconShape, type SkillIconShape } from './SkillIcon';
export { SkillMenu, skillMenuTriggerAttribute, type SkillMenuProps } from './SkillMenu';
export { HostPicker, hostPickerTriggerAttribute, type HostPickerProps } from './HostPicker';
export { SkillPresetEditor, type SkillPresetEditorProps } from './SkillPresetEditor';
export * from './presetEditorModel';
