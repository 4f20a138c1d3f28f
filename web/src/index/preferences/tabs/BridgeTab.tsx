// REAPER Bridge: the deployment state, the three set-up steps, the install folder and the deploy
// button. The panel polls the preferences while this tab is shown.
import { useEffect, useRef } from 'react';
import type { UserPreferences } from '../../../design-shell';
import { useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { bridgeStatusView } from './bridgeStatus';
import type { TabProps } from './tabProps';
import { useBridgeDeployment } from './useBridgeDeployment';

export interface BridgeTabProps extends TabProps {
  bridge: UserPreferences['bridge'] | undefined;
  adoptBridgeDir: (dir: string) => void;
  firstRun: boolean;
}

const steps = [
  ['pStep1t', 'pStep1d'],
  ['pStep2t', 'pStep2d'],
  ['pStep3t', 'pStep3d'],
] as const;

export function BridgeTab({ model, setModel, bridge, adoptBridgeDir, firstRun }: BridgeTabProps) {
  const { t } = useLang();
  const bridgeDir = model.bridge.bridgeDir;
  const setBridgeDir = (dir: string) => setModel((current) => ({ ...current, bridge: { ...current.bridge, bridgeDir: dir } }));
  const deployment = useBridgeDeployment(bridgeDir, setBridgeDir, adoptBridgeDir, t('pBridgeBrowseTitle'));
  const view = bridgeStatusView(bridge, deployment.deploying);
  const state = bridge?.state ?? 'not_installed';
  const deployRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (firstRun) deployRef.current?.focus();
  }, [firstRun]);

  const available = bridge?.availableVersion ? ` · ${bridge.availableVersion}` : '';
  return (
    <PrefSection title={t('tabBridge')} aside={<span className={`pref-pill${view.pillAccent ? ' accent' : ''}`}>{t(view.pillKey)}</span>} description={t('pBridgeDesc')}>
      <p className="pref-callout note">{t('pBridgeUpdates')}</p>
      <p className="pref-callout warning">
        {t('pBridgeWarn1')}
        <strong>{t('pBridgeWarnBold')}</strong>
        {t('pBridgeWarn2')}
      </p>
      <div className="pref-group-label">{t('pBridgeSetup')}</div>
      <ol className="pref-steps">
        {steps.map(([title, text]) => (
          <li key={title}>
            <strong>{t(title)}</strong>
            <span>{t(text)}</span>
          </li>
        ))}
      </ol>
      <label className="pref-field">
        <span>{t('pBridgeFolderLabel')}</span>
        <span className="pref-field-line">
          <input className="mono" readOnly value={bridgeDir} aria-label={t('pBridgeFolderLabel')} />
          <button type="button" className="pref-button" onClick={() => void deployment.browse()}>
            {t('pBrowse')}
          </button>
        </span>
      </label>
      <div className="pref-deploy-row">
        <button ref={deployRef} type="button" className="pref-button accent" disabled={view.buttonDisabled} onClick={() => void deployment.deploy()}>
          {t(view.buttonKey)}
        </button>
        {state === 'connected' && (
          <span className="pref-status ok">
            ✓ {t('pBridgeVerified')} · {bridge?.runningVersion ?? ''}
          </span>
        )}
        {state === 'installed_not_running' && <span className="pref-status muted">{`${t('pBridgeInstalled')}${available}`}</span>}
        {state === 'restart_required' && <span className="pref-status muted">{`${t('pBridgeRestartRequired')}${available}`}</span>}
      </div>
      {deployment.error !== null && (
        <p className="pref-error" role="alert">
          {deployment.error}
        </p>
      )}
    </PrefSection>
  );
}
