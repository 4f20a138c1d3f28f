// Audio: the global sample rate and the input and output devices. The devices are asked for only
// while this tab is shown.
import { useAudioDevices } from '../../../design-shell';
import { useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import { deviceOptions, sampleRateChoices } from './audioDeviceOptions';
import { patchSection, type TabProps } from './tabProps';

export function AudioTab({ model, setModel }: TabProps) {
  const { t } = useLang();
  const devices = useAudioDevices(true);
  const patch = patchSection(setModel, 'audio');
  const audio = model.audio;
  const defaultLabel = devices.data?.defaultLabel || t('pSystemDefault');
  const inputs = deviceOptions(devices.data?.inputs ?? [], audio.inputDevice, defaultLabel);
  const outputs = deviceOptions(devices.data?.outputs ?? [], audio.outputDevice, defaultLabel);
  const loading = devices.isFetching;
  const rates = sampleRateChoices(devices.data?.sampleRates, audio.sampleRate);

  return (
    <PrefSection title={t('pAudioTitle')} description={t('pAudioDesc')}>
      <label className="pref-field">
        <span>{t('pSampleRate')}</span>
        <select className="mono" value={audio.sampleRate} onChange={(event) => patch({ sampleRate: Number(event.target.value) })}>
          {rates.map((rate) => (
            <option key={rate} value={rate}>
              {rate}
            </option>
          ))}
        </select>
      </label>
      <label className="pref-field">
        <span>{t('pAudioInput')}</span>
        <select value={audio.inputDevice} disabled={loading} onChange={(event) => patch({ inputDevice: event.target.value })}>
          {inputs.map((option) => (
            <option key={`in-${option.value}`} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </label>
      <label className="pref-field">
        <span>{t('pAudioOutput')}</span>
        <select value={audio.outputDevice} disabled={loading} onChange={(event) => patch({ outputDevice: event.target.value })}>
          {outputs.map((option) => (
            <option key={`out-${option.value}`} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </label>
      <div className="pref-deploy-row">
        <button type="button" className="pref-button" disabled={loading} onClick={() => void devices.refetch()}>
          {t('pRefreshDevices')}
        </button>
        <button type="button" className="pref-button" onClick={() => patch({ inputDevice: '', outputDevice: '' })}>
          {t('pUseSystemDefaults')}
        </button>
      </div>
      <p className="pref-status muted">{loading ? 'Loading devices...' : `${inputs.length - 1} input / ${outputs.length - 1} output device(s) found.`}</p>
    </PrefSection>
  );
}
