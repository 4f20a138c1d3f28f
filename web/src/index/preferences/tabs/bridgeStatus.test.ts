import { describe, expect, it } from 'vitest';
import { bridgeStatusView } from './bridgeStatus';

describe('bridge status', () => {
  it.each([
    ['connected', true, { pillKey: 'pBridgeReady', pillAccent: true, buttonKey: 'pDeployDone', buttonDisabled: false }],
    ['connected', false, { pillKey: 'pBridgeReady', pillAccent: true, buttonKey: 'pDeployIdle', buttonDisabled: false }],
    ['installed_not_running', true, { pillKey: 'pBridgeWaiting', pillAccent: false, buttonKey: 'pDeployDone', buttonDisabled: false }],
    ['update_required', true, { pillKey: 'pBridgeOutdated', pillAccent: false, buttonKey: 'pBridgeUpdate', buttonDisabled: false }],
    ['restart_required', true, { pillKey: 'pBridgeRestartRequired', pillAccent: false, buttonKey: 'pBridgeRestartPending', buttonDisabled: true }],
    ['deployment_invalid', true, { pillKey: 'pBridgeRepairRequired', pillAccent: false, buttonKey: 'pBridgeRepair', buttonDisabled: false }],
    ['unverifiable', false, { pillKey: 'pBridgeRepairRequired', pillAccent: false, buttonKey: 'pBridgeRepair', buttonDisabled: false }],
    ['bundle_invalid', false, { pillKey: 'pBridgeRepairRequired', pillAccent: false, buttonKey: 'pBridgeRepair', buttonDisabled: false }],
    ['not_installed', false, { pillKey: 'pNotDeployed', pillAccent: false, buttonKey: 'pDeployIdle', buttonDisabled: false }],
    ['something_new', true, { pillKey: 'pNotDeployed', pillAccent: false, buttonKey: 'pDeployDone', buttonDisabled: false }],
  ])('%s (installed %s)', (state, installed, expected) => {
    expect(bridgeStatusView({ state, installed }, false)).toEqual(expected);
  });

  it('reads as not deployed without a state', () => {
    expect(bridgeStatusView(undefined, false).pillKey).toBe('pNotDeployed');
  });

  it('shows the running deployment on a disabled button whatever the state', () => {
    expect(bridgeStatusView({ state: 'connected', installed: true }, true)).toMatchObject({ pillKey: 'pBridgeReady', buttonKey: 'pBridgeDeploying', buttonDisabled: true });
  });
});
