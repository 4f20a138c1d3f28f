// The preferences' plug-ins tab: picture coverage and re-scan, the capture status with its
// incomplete items, and the import and display settings.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { emitPageEvent, pageEvents, useLang } from '../../desktopShell';
import { cancelPluginCapture, fetchPluginCaptureJobs, fetchPluginLibrary, scanPlugins, startPluginCapture } from './pluginsApi';
import { distinctFormats, incompleteStatuses, itemsByStatus, pictureCoverage } from './pluginSettingsModel';
import { fill, pick } from './pluginTexts';
import { scanReason, type PluginPreferences } from './pluginTypes';
import './PluginSettingsTab.css';

export const pluginQueryKeys = {
  all: ['plugins'],
  captureJobs: ['plugins', 'capture-jobs'],
  catalog: ['plugins', 'preferences-catalog'],
} as const;

const texts = {
  pictures: { en: 'Pictures', zh: '截图' },
  haveAPicture: { en: '{with} / {total} plugins have a picture', zh: '{with} / {total} 个插件已有图片' },
  coverage: { en: 'Picture coverage', zh: '截图覆盖率' },
  index: { en: 'Index pictures', zh: '索引插件图片' },
  plugins: { en: 'Plugins', zh: '插件' },
  builds: { en: 'Installed plugin builds', zh: '已发现的插件条目' },
  rescan: { en: 'Re-scan', zh: '重新扫描' },
  scanning: { en: 'Scanning…', zh: '正在扫描…' },
  indexing: { en: 'Indexing · {completed} / {total}', zh: '正在索引 · {completed} / {total}' },
  progress: { en: 'Capture progress', zh: '采集进度' },
  stop: { en: 'Stop', zh: '停止' },
  last: { en: 'Last capture: {completed} / {total} · Failed {failed} · Skipped {skipped}', zh: '上次采集：{completed} / {total} · 失败 {failed} · 跳过 {skipped}' },
  incomplete: { en: 'Incomplete captures', zh: '截图未完成明细' },
  failed: { en: 'Failed captures', zh: '截图失败' },
  skipped: { en: 'Skipped / no screenshot source', zh: '已跳过 / 无截图来源' },
  waiting_daw: { en: 'Waiting for DAW', zh: '等待 DAW' },
  connect: { en: 'Connect REAPER to resume capture.', zh: '请连接 REAPER 后继续采集。' },
  importDisplay: { en: 'Import & display', zh: '导入与显示' },
  destination: { en: 'Instrument destination', zh: '乐器导入位置' },
  destinationHint: { en: 'Default destination for instrument plugins.', zh: '选择乐器插件的默认目标轨道。' },
  'if-needed': { en: 'New track if needed', zh: '需要时新建轨道' },
  'new-track': { en: 'Always a new track', zh: '始终新建轨道' },
  'selected-track': { en: 'Selected track', zh: '选中的轨道' },
  hideOffline: { en: 'Hide plugins whose hardware is disconnected', zh: '隐藏硬件未连接的插件' },
  hideOfflineHint: { en: 'Plugins with unknown hardware status remain visible.', zh: '状态未知的插件仍然显示。' },
};

const targets: Array<PluginPreferences['instrumentTarget']> = ['if-needed', 'new-track', 'selected-track'];
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface PluginSettingsTabProps {
  value: PluginPreferences;
  onChange: (value: PluginPreferences) => void;
}

export function PluginSettingsTab({ value, onChange }: PluginSettingsTabProps) {
  const { lang } = useLang();
  const client = useQueryClient();
  const jobs = useQuery({
    queryKey: pluginQueryKeys.captureJobs,
    queryFn: fetchPluginCaptureJobs,
    refetchInterval: (query) => (query.state.data?.active ? 1500 : 10000),
  });
  const active = jobs.data?.active ?? null;
  const catalog = useQuery({
    queryKey: pluginQueryKeys.catalog,
    queryFn: () => fetchPluginLibrary(true),
    refetchInterval: active ? 3000 : false,
  });
  const hadActive = useRef(false);
  useEffect(() => {
    if (hadActive.current && !active) void client.invalidateQueries({ queryKey: pluginQueryKeys.catalog });
    hadActive.current = active !== null;
  }, [active, client]);

  const [action, setAction] = useState<'scan' | 'capture' | 'stop' | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  /** Runs one action; `work` may answer a text to show on the alert line although it succeeded. */
  const run = async (name: 'scan' | 'capture' | 'stop', work: () => Promise<unknown>) => {
    if (action) return;
    setAction(name);
    setActionError(null);
    try {
      const said = await work();
      if (typeof said === 'string') setActionError(said);
      await client.invalidateQueries({ queryKey: pluginQueryKeys.all });
      emitPageEvent(pageEvents.pluginsChanged);
    } catch (error) {
      setActionError(messageOf(error));
    } finally {
      setAction(null);
    }
  };

  const records = catalog.data?.plugins ?? [];
  const coverage = pictureCoverage(records);
  const formats = distinctFormats(records);
  const busy = active !== null || action !== null;
  const number = new Intl.NumberFormat(lang === 'zh' ? 'zh-CN' : 'en');
  const shownJob = active ?? jobs.data?.latest ?? null;
  const grouped = itemsByStatus(shownJob);
  const queryError = jobs.error ?? catalog.error;
  const nameOf = (id: string) => records.find((record) => record.id === id)?.name ?? id;

  return (
    <section className="plugin-settings" aria-label="Plugins">
      <h2>Plugins</h2>
      <div className="plugin-settings-stats">
        <div>
          <h3>{pick(lang, texts.pictures)}</h3>
          <strong>{catalog.isLoading ? '—' : `${coverage.percent}%`}</strong>
          <p>{fill(pick(lang, texts.haveAPicture), { with: number.format(coverage.withPicture), total: number.format(coverage.total) })}</p>
          <progress aria-label={pick(lang, texts.coverage)} max={100} value={coverage.percent} />
          <button
            type="button"
            disabled={busy || coverage.withPicture === coverage.total}
            onClick={() => void run('capture', () => startPluginCapture(records.filter((record) => !record.image).map((record) => record.id)))}
          >
            {pick(lang, texts.index)}
          </button>
        </div>
        <div>
          <h3>{pick(lang, texts.plugins)}</h3>
          <strong>{catalog.isLoading ? '—' : number.format(records.length)}</strong>
          <p>{pick(lang, texts.builds)}</p>
          <p>{formats.length > 0 ? formats.join(' · ') : '—'}</p>
          <button type="button" disabled={busy || catalog.isLoading} onClick={() => void run('scan', async () => scanReason(await scanPlugins()))}>
            {pick(lang, action === 'scan' ? texts.scanning : texts.rescan)}
          </button>
        </div>
      </div>
      {active ? (
        <div className="plugin-settings-status">
          <span>{fill(pick(lang, texts.indexing), { completed: active.completed, total: active.total })}</span>
          <progress aria-label={pick(lang, texts.progress)} max={Math.max(1, active.total)} value={active.completed} />
          <button type="button" disabled={action !== null} onClick={() => void run('stop', () => cancelPluginCapture(active.id))}>
            {pick(lang, texts.stop)}
          </button>
        </div>
      ) : jobs.data?.latest ? (
        <p className="plugin-settings-status">
          {fill(pick(lang, texts.last), {
            completed: jobs.data.latest.completed,
            total: jobs.data.latest.total,
            failed: grouped.failed.length,
            skipped: grouped.skipped.length,
          })}
        </p>
      ) : null}
      {actionError || queryError ? <p role="alert">{actionError ?? messageOf(queryError)}</p> : null}
      {incompleteStatuses.some((status) => grouped[status].length > 0) ? (
        <div className="plugin-settings-incomplete">
          <h3>{pick(lang, texts.incomplete)}</h3>
          {incompleteStatuses
            .filter((status) => grouped[status].length > 0)
            .map((status) => (
              <details key={status}>
                <summary>{`${pick(lang, texts[status])} · ${grouped[status].length}`}</summary>
                <ul>
                  {grouped[status].map((item) => (
                    <li key={item.pluginId}>
                      <strong>{nameOf(item.pluginId)}</strong> <span>{item.error || item.reason || pick(lang, texts.connect)}</span>
                    </li>
                  ))}
                </ul>
              </details>
            ))}
        </div>
      ) : null}
      <fieldset className="plugin-settings-group">
        <legend>{pick(lang, texts.importDisplay)}</legend>
        <label>
          {pick(lang, texts.destination)}
          <small>{pick(lang, texts.destinationHint)}</small>
          <select value={value.instrumentTarget} onChange={(event) => onChange({ ...value, instrumentTarget: event.target.value as PluginPreferences['instrumentTarget'] })}>
            {targets.map((target) => (
              <option key={target} value={target}>
                {pick(lang, texts[target])}
              </option>
            ))}
          </select>
        </label>
        <label>
          <input type="checkbox" role="switch" checked={value.hideOfflineHardware} onChange={(event) => onChange({ ...value, hideOfflineHardware: event.target.checked })} />
          {pick(lang, texts.hideOffline)}
          <small>{pick(lang, texts.hideOfflineHint)}</small>
        </label>
      </fieldset>
    </section>
  );
}
