// A plug-in's editor picture, loaded when it comes near the visible area, with a placeholder that
// says why there is no picture.
import { useEffect, useRef, useState } from 'react';
import { useLang, sidecarFetch } from '../../desktopShell';
import { useNearScrollArea } from '../../design-shell/useNearScrollArea';
import type { PluginCard } from './pluginCards';
import { fill, pick } from './pluginTexts';

export const pictureTimeoutMs = 15_000;
const nearMarginPx = 160;

type LoadState = 'loading' | 'ready' | 'failed';

const screenshotTexts = {
  alt: { en: '{name} full interface', zh: '{name} 完整界面' },
  unavailable: { en: 'Screenshot unavailable', zh: '截图加载失败' },
  loading: { en: 'Loading screenshot', zh: '正在加载截图' },
  queued: { en: 'Screenshot queued', zh: '等待截图' },
  capturing: { en: 'Capturing screenshot…', zh: '正在截图…' },
  failed: { en: 'Screenshot failed', zh: '截图失败' },
  none: { en: 'No screenshot yet', zh: '暂无界面截图' },
};

const isDirectSource = (url: string): boolean => /^(blob:|data:image\/)/i.test(url);

export function PluginScreenshot({ plugin, original = false }: { plugin: PluginCard; original?: boolean }) {
  const { lang } = useLang();
  const shot = plugin.screenshot;
  const source = shot ? (original ? shot.url : (shot.thumbnailUrl ?? shot.url)) : '';
  const holder = useRef<HTMLDivElement>(null);
  // Within 160 px of what the gallery's scroll area shows; the full-size picture loads at once.
  const near = useNearScrollArea(holder, !original, { marginPx: nearMarginPx }) || original;
  const [objectUrl, setObjectUrl] = useState<string | null>(null);
  const [state, setState] = useState<LoadState>('loading');

  useEffect(() => {
    setObjectUrl(null);
    // A picture that is neither the sidecar's nor a blob or data URL is never fetched.
    if (source && !isDirectSource(source) && !source.startsWith('/plugins/')) {
      setState('failed');
      return undefined;
    }
    setState('loading');
    if (!source || !near) return undefined;
    const abort = new AbortController();
    const timer = window.setTimeout(() => {
      abort.abort();
      setState((current) => (current === 'ready' ? current : 'failed'));
    }, pictureTimeoutMs);
    let created: string | null = null;
    if (isDirectSource(source)) {
      setObjectUrl(source);
    } else {
      sidecarFetch(source, { signal: abort.signal })
        .then((answer) => answer.blob())
        .then((blob) => {
          if (abort.signal.aborted) return;
          created = URL.createObjectURL(blob);
          setObjectUrl(created);
        })
        .catch(() => !abort.signal.aborted && setState('failed'));
    }
    return () => {
      window.clearTimeout(timer);
      abort.abort();
      if (created) URL.revokeObjectURL(created);
    };
  }, [source, near]);

  const missing = !source || state === 'failed';
  const placeholder = source
    ? state === 'failed'
      ? screenshotTexts.unavailable
      : screenshotTexts.loading
    : plugin.captureStatus === 'queued'
      ? screenshotTexts.queued
      : plugin.captureStatus === 'capturing'
        ? screenshotTexts.capturing
        : plugin.captureStatus === 'failed'
          ? screenshotTexts.failed
          : screenshotTexts.none;

  return (
    <div ref={holder} className="plugin-shot" data-state={missing ? 'missing' : state} aria-busy={!missing && state === 'loading'}>
      {objectUrl && state !== 'failed' ? (
        <img
          src={objectUrl}
          width={shot?.width}
          height={shot?.height}
          alt={fill(pick(lang, screenshotTexts.alt), { name: plugin.name })}
          decoding="async"
          draggable={false}
          style={{ opacity: state === 'ready' ? 1 : 0, ...(shot && shot.width > 0 ? { maxWidth: `${shot.width}px` } : {}) }}
          onLoad={() => setState('ready')}
          onError={() => setState('failed')}
        />
      ) : null}
      {state !== 'ready' || missing ? (
        <div className="plugin-shot-placeholder">
          <svg viewBox="0 0 24 24" aria-hidden="true">
            <rect x="3" y="5" width="18" height="14" rx="2" />
            <circle cx="9" cy="10" r="1.6" />
            <path d="M4 17l5-5 4 4 3-3 4 4" />
          </svg>
          <span>{pick(lang, placeholder)}</span>
          {missing && plugin.captureError ? (
            <small className="plugin-shot-error" title={plugin.captureError}>
              {plugin.captureError}
            </small>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
