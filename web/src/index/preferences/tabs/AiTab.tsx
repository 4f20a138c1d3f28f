// AI provider: the preset chips, base URL, model and key (never filled from the sidecar), the
// connection test and the two reply switches.
import { useState } from 'react';
import type { UserPreferences } from '../../../design-shell';
import { useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { SettingsRow } from '../controls/SettingsRow';
import { SettingsSwitch } from '../controls/SettingsSwitch';
import { llmProviderPresets } from '../guessLlmProvider';
import type { PreferencesModel } from '../preferencesModel';
import type { TabProps } from './tabProps';
import { useAiConnectionTest } from './useAiConnectionTest';

export interface AiTabProps extends TabProps {
  api: UserPreferences['api'] | undefined;
}

const texts = {
  keyRemoved: { en: 'Key will be removed on Apply', zh: '应用后移除密钥' },
  clearKey: { en: 'Clear key', zh: '清除密钥' },
  deletionPending: {
    en: 'The key is disabled. The system credential could not be deleted yet; you can retry clearing it later.',
    zh: '密钥已停用，系统凭据暂未删除，可稍后重试清除。',
  },
  toolsVerified: { en: 'Tool calls and result roundtrips verified, including streaming.', zh: '工具调用与结果回传已验证（含流式）。' },
  chatOnly: { en: 'API connected, but tool verification failed. Try another model or endpoint.', zh: 'API 可连接，但工具调用验证未通过；请更换模型或接口后重试。' },
  toolsUnverified: { en: 'API connected; tool support remains unverified. Retry the test.', zh: 'API 可连接，工具能力尚未验证成功；请重试测试。' },
  tokenUsage: { en: 'Show token usage', zh: '显示 Token 用量' },
  tokenUsageDesc: { en: 'Show input, output, and total tokens after each Chat result.', zh: '在每次 Chat 输出末尾显示输入、输出和总 Token 数。' },
} as const;

const apiBasePlaceholder = 'https://api.example.com/v1';
const keyHint = 'sk-…';

/** Whether the provider counts as configured: a base URL and a key, typed or stored. */
export function aiConfigured(api: PreferencesModel['api'], stored: UserPreferences['api'] | undefined): boolean {
  if (api.apiBase.trim() === '' || api.apiKey === null) return false;
  return api.apiKey.trim() !== '' || stored?.apiKeyConfigured === true;
}

export function AiTab({ model, setModel, api: stored }: AiTabProps) {
  const { lang, t } = useLang();
  const [keyShown, setKeyShown] = useState(false);
  const test = useAiConnectionTest();
  const api = model.api;
  const edit = (patch: Partial<PreferencesModel['api']>) => {
    test.invalidate();
    setModel((current) => ({ ...current, api: { ...current.api, ...patch } }));
  };
  const cleared = api.apiKey === null;
  const keyPlaceholder = cleared ? texts.keyRemoved[lang] : stored?.apiKeyMask || keyHint;
  const toolLine =
    test.status !== 'ok' || test.toolStatus === null
      ? null
      : test.toolStatus === 'native_tools_verified'
        ? { className: 'ok', text: texts.toolsVerified[lang] }
        : { className: 'muted', text: test.toolStatus === 'chat_only' ? texts.chatOnly[lang] : texts.toolsUnverified[lang] };

  return (
    <PrefSection
      title={t('tabAi')}
      aside={<span className={`pref-pill${aiConfigured(api, stored) ? ' accent' : ''}`}>{t(aiConfigured(api, stored) ? 'pConfigured' : 'pNotConfigured')}</span>}
      description={t('pAiDesc')}
    >
      <div className="pref-field">
        <span>{t('pProvider')}</span>
        <div className="pref-chips" role="group" aria-label={t('pProvider')}>
          {llmProviderPresets.map((preset) => (
            <button
              key={preset.id}
              type="button"
              className={`pref-chip${api.provider === preset.id ? ' active' : ''}`}
              aria-pressed={api.provider === preset.id}
              onClick={() => edit({ provider: preset.id, apiBase: preset.apiBase, model: preset.model })}
            >
              {preset.label}
            </button>
          ))}
        </div>
      </div>
      <label className="pref-field">
        <span>{t('pApiBase')}</span>
        <input className="mono" value={api.apiBase} placeholder={apiBasePlaceholder} onChange={(event) => edit({ apiBase: event.target.value })} />
      </label>
      <label className="pref-field">
        <span>{t('pModel')}</span>
        <input className="mono" value={api.model} placeholder="model-id" onChange={(event) => edit({ model: event.target.value })} />
      </label>
      <div className="pref-field">
        <label htmlFor="pref-api-key">{t('pApiKey')}</label>
        <span className="pref-field-line">
          <input
            id="pref-api-key"
            className="mono"
            type={keyShown ? 'text' : 'password'}
            autoComplete="off"
            value={api.apiKey ?? ''}
            placeholder={keyPlaceholder}
            onChange={(event) => edit({ apiKey: event.target.value })}
          />
          <button type="button" className="pref-button" onClick={() => setKeyShown((shown) => !shown)}>
            {t(keyShown ? 'pHide' : 'pShow')}
          </button>
          <button type="button" className="pref-button" disabled={cleared} onClick={() => edit({ apiKey: null })}>
            {texts.clearKey[lang]}
          </button>
        </span>
      </div>
      {stored?.apiKeyDeletionPending === true && <p className="pref-status muted">{texts.deletionPending[lang]}</p>}
      <div className="pref-deploy-row">
        <button type="button" className="pref-button accent" disabled={test.status === 'testing'} onClick={() => void test.run(api)}>
          {t('pTestConn')}
        </button>
        {test.status === 'testing' && <span className="pref-status muted">{t('pConnecting')}</span>}
        {test.status === 'ok' && <span className="pref-status ok">✓ {t('pConnOk')}</span>}
        {test.status === 'failed' && <span className="pref-status failed">✕ {t('pConnFail')}</span>}
      </div>
      {toolLine && <p className={`pref-status ${toolLine.className}`}>{toolLine.text}</p>}
      <SettingsRow title={t('pStreamResp')} description={t('pStreamRespDesc')}>
        <SettingsSwitch label={t('pStreamResp')} checked={api.streamResponse} onChange={(streamResponse) => setModel((current) => ({ ...current, api: { ...current.api, streamResponse } }))} />
      </SettingsRow>
      <SettingsRow title={texts.tokenUsage[lang]} description={texts.tokenUsageDesc[lang]}>
        <SettingsSwitch
          label={texts.tokenUsage[lang]}
          checked={api.showTokenUsage}
          onChange={(showTokenUsage) => setModel((current) => ({ ...current, api: { ...current.api, showTokenUsage } }))}
        />
      </SettingsRow>
    </PrefSection>
  );
}
