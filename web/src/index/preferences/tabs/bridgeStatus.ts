// How a Bridge deployment state reads: the pill, whether it is in the accent colour, the deploy
// button's text and whether the button can be pressed.
import type { UserPreferences } from '../../../design-shell';

export interface BridgeStatusView {
  pillKey: string;
  pillAccent: boolean;
  buttonKey: string;
  buttonDisabled: boolean;
}

const repairStates = new Set(['deployment_invalid', 'unverifiable', 'bundle_invalid']);

export function bridgeStatusView(bridge: UserPreferences['bridge'] | undefined, deploying: boolean): BridgeStatusView {
  const state = bridge?.state ?? 'not_installed';
  const deployKey = bridge?.installed === true ? 'pDeployDone' : 'pDeployIdle';
  let view: BridgeStatusView;
  if (state === 'connected') view = { pillKey: 'pBridgeReady', pillAccent: true, buttonKey: deployKey, buttonDisabled: false };
  else if (state === 'installed_not_running') view = { pillKey: 'pBridgeWaiting', pillAccent: false, buttonKey: deployKey, buttonDisabled: false };
  else if (state === 'update_required') view = { pillKey: 'pBridgeOutdated', pillAccent: false, buttonKey: 'pBridgeUpdate', buttonDisabled: false };
  else if (state === 'restart_required') view = { pillKey: 'pBridgeRestartRequired', pillAccent: false, buttonKey: 'pBridgeRestartPending', buttonDisabled: true };
  else if (repairStates.has(state)) view = { pillKey: 'pBridgeRepairRequired', pillAccent: false, buttonKey: 'pBridgeRepair', buttonDisabled: false };
  else view = { pillKey: 'pNotDeployed', pillAccent: false, buttonKey: deployKey, buttonDisabled: false };
  return deploying ? { ...view, buttonKey: 'pBridgeDeploying', buttonDisabled: true } : view;
}
