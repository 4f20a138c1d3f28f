// The shown tab's content, each tab over the panel's working model.
import type { PreferencesTab } from '../../design-shell';
import { LearningTab } from './learning/LearningTab';
import { AiTab } from './tabs/AiTab';
import { AudioTab } from './tabs/AudioTab';
import { BridgeTab } from './tabs/BridgeTab';
import { DisplayTab } from './tabs/DisplayTab';
import { PetTab } from './tabs/PetTab';
import { PluginsTabSlot } from './tabs/PluginsTabSlot';
import { ProjectLibraryTab } from './tabs/ProjectLibraryTab';
import { ShortcutsTab } from './tabs/ShortcutsTab';
import type { PreferencesPanelState } from './usePreferencesPanelState';

export interface PreferencesTabContentProps {
  tab: PreferencesTab;
  firstRun: boolean;
  state: PreferencesPanelState;
  overlay: () => HTMLElement | null;
  fallbackTitle: string;
}

export function PreferencesTabContent({ tab, firstRun, state, overlay, fallbackTitle }: PreferencesTabContentProps) {
  const { model, setModel } = state;
  switch (tab) {
    case 'general':
      return <DisplayTab model={model} setModel={setModel} overlay={overlay} />;
    case 'bridge':
      return <BridgeTab model={model} setModel={setModel} bridge={state.preferences?.bridge} adoptBridgeDir={state.adoptBridgeDir} firstRun={firstRun} />;
    case 'ai':
      return <AiTab model={model} setModel={setModel} api={state.preferences?.api} />;
    case 'learning':
      return (
        <LearningTab
          learning={state.learning}
          load={state.learningLoad}
          reload={state.reloadLearning}
          replaceLearning={state.replaceLearning}
          enabled={model.learningEnabled}
          setEnabled={(learningEnabled) => setModel((current) => ({ ...current, learningEnabled }))}
        />
      );
    case 'library':
      return <ProjectLibraryTab model={model} setModel={setModel} load={state.projectLoad} error={state.projectError} onRetry={state.reloadProject} />;
    case 'audio':
      return <AudioTab model={model} setModel={setModel} />;
    case 'plugins':
      return <PluginsTabSlot title={fallbackTitle} value={model.plugins} onChange={(plugins) => setModel((current) => ({ ...current, plugins }))} />;
    case 'pet':
      return <PetTab model={model} setModel={setModel} />;
    case 'shortcuts':
      return <ShortcutsTab model={model} setModel={setModel} />;
  }
}
