// The messages pinned above the results: the capture-missing scan, new plug-ins, plug-ins
// missing pictures (dismissed until that set changes) and the capture job's progress.
import { useMemo, useState } from 'react';
import { useLang } from '../../desktopShell';
import { PluginCaptureProgress } from './PluginCaptureProgress';
import { browserTexts, fill, pick } from './pluginTexts';
import type { PluginGroup } from './pluginTypes';
import type { CaptureJobControl } from './useCaptureJob';

export interface PluginPinnedMessagesProps {
  /** The scan that "Capture missing" runs first; a plain scan shows no message here. */
  scanningForMissing: boolean;
  /** The visible groups. */
  results: readonly PluginGroup[];
  newIds: readonly string[];
  onDismissNew: () => void;
  captureDisabled: boolean;
  onCaptureMissing: () => void;
  capture: CaptureJobControl;
}

export function PluginPinnedMessages({ scanningForMissing, results, newIds, onDismissNew, captureDisabled, onCaptureMissing, capture }: PluginPinnedMessagesProps) {
  const { lang } = useLang();
  const [dismissedMissing, setDismissedMissing] = useState<string | null>(null);
  const missingGroups = useMemo(
    () =>
      results.filter(
        (group) => group.variants.every((build) => !build.image) && group.variants.some((build) => build.captureStatus !== 'failed' && build.captureStatus !== 'skipped'),
      ),
    [results],
  );
  const missingKey = missingGroups.map((group) => group.id).join('\n');
  const newCount = useMemo(() => {
    const fresh = new Set(newIds);
    return results.filter((group) => group.variants.some((build) => fresh.has(build.id))).length;
  }, [results, newIds]);

  return (
    <>
      {scanningForMissing ? <p className="plugin-notice-info">{pick(lang, browserTexts.scanning)}</p> : null}
      {newCount > 0 ? (
        <p className="plugin-notice-info">
          {fill(pick(lang, browserTexts.newPlugins), { count: newCount })}
          <button type="button" aria-label={pick(lang, browserTexts.dismissNew)} onClick={onDismissNew}>
            ×
          </button>
        </p>
      ) : null}
      {missingGroups.length > 0 && dismissedMissing !== missingKey ? (
        <p className="plugin-notice-info">
          {fill(pick(lang, browserTexts.missing), { count: missingGroups.length })}
          <button type="button" disabled={captureDisabled} onClick={onCaptureMissing}>
            {pick(lang, browserTexts.captureMissing)}
          </button>
          <button type="button" aria-label={pick(lang, browserTexts.dismissMissing)} onClick={() => setDismissedMissing(missingKey)}>
            ×
          </button>
        </p>
      ) : null}
      {capture.job ? (
        <PluginCaptureProgress job={capture.job} starting={capture.starting} onStop={() => void capture.stop()} onResume={() => void capture.resume()} onDismiss={capture.dismiss} />
      ) : null}
    </>
  );
}
