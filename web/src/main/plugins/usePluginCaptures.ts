// The browser's screenshot work: the followed capture job (asked again on each activation),
// capturing missing and outdated pictures, recapturing one build, and uploading a picture.
import { useEffect, useRef, useState } from 'react';
import { ApiError, TransportError } from '../../desktopShell';
import { capturePluginScreenshot, uploadPluginImage } from './pluginsApi';
import { browserTexts, pick } from './pluginTexts';
import type { UiLanguage } from './pluginCategories';
import { scanReason, type PluginCaptureJob, type PluginLibrary, type PluginRecord } from './pluginTypes';
import type { ToastMessage } from './importOutcome';
import { useCaptureJob, type CaptureJobControl } from './useCaptureJob';
import type { PluginCatalogue } from './usePluginCatalogue';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function recaptureFailure(error: unknown, lang: UiLanguage): string {
  if (error instanceof TransportError) return pick(lang, browserTexts.recaptureTransport);
  if (error instanceof ApiError && error.status < 500) return error.message;
  return pick(lang, browserTexts.recaptureFailed);
}

/** Builds whose picture is outdated and not the user's own: what "Update screenshots" captures. */
export const staleBuildIds = (records: readonly PluginRecord[]): string[] =>
  records.filter((record) => record.image?.freshness === 'stale' && record.image.source !== 'manual').map((record) => record.id);

/** What "Capture missing" sends after its scan: every build whose capture neither failed nor was skipped. */
export const capturableBuildIds = (records: readonly PluginRecord[]): string[] =>
  records.filter((record) => record.captureStatus !== 'failed' && record.captureStatus !== 'skipped').map((record) => record.id);

export interface PluginCaptures {
  capture: CaptureJobControl;
  /** The scan that "Capture missing" runs before it captures is running. */
  scanningForMissing: boolean;
  staleIds: string[];
  captureMissing: () => Promise<void>;
  captureStale: () => Promise<void>;
  recapture: (id: string) => Promise<void>;
  /** Remembers the build a chosen picture file is for. */
  uploadFor: (id: string | null) => void;
  uploadPicture: (file: File) => Promise<void>;
}

export function usePluginCaptures(active: boolean, catalogue: PluginCatalogue, lang: UiLanguage, showToast: (message: ToastMessage | null) => void): PluginCaptures {
  const { library, load, setNotice, replaceRecords } = catalogue;
  const capture = useCaptureJob(active, load, setNotice);
  const [recapturing, setRecapturing] = useState<ReadonlySet<string>>(new Set());
  const [scanningForMissing, setScanningForMissing] = useState(false);
  const uploadTarget = useRef<string | null>(null);
  const staleIds = staleBuildIds(library?.plugins ?? []);

  useEffect(() => {
    if (active) void capture.refreshFromList(true);
    // Each activation asks once for the jobs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active]);

  /**
   * Starts a capture. When nothing needs a picture, the notice line says so, unless it already
   * shows the scan's own reason (no plug-in host…), which says more.
   */
  const startCapture = async (ids: string[], scanned: PluginLibrary | null = null) => {
    const started: PluginCaptureJob | null = ids.length > 0 ? await capture.start(ids) : null;
    const nothingToCapture = ids.length === 0 || started?.total === 0;
    if (nothingToCapture && !(scanned && scanReason(scanned))) setNotice(pick(lang, browserTexts.noCapturable));
  };

  const captureMissing = async () => {
    if (capture.starting || capture.job || scanningForMissing) return;
    setScanningForMissing(true);
    const scanned = await load(true).finally(() => setScanningForMissing(false));
    if (scanned) await startCapture(capturableBuildIds(scanned.plugins), scanned);
  };

  const recapture = async (id: string) => {
    if (recapturing.has(id)) return;
    setRecapturing((current) => new Set(current).add(id));
    showToast({ kind: 'info', text: pick(lang, browserTexts.recapturing) });
    try {
      replaceRecords([await capturePluginScreenshot(id)]);
      showToast({ kind: 'success', text: pick(lang, browserTexts.screenshotUpdated) });
    } catch (error) {
      showToast(null);
      setNotice(recaptureFailure(error, lang));
    } finally {
      setRecapturing((current) => {
        const next = new Set(current);
        next.delete(id);
        return next;
      });
    }
  };

  const uploadPicture = async (file: File) => {
    const id = uploadTarget.current;
    if (!id) return;
    try {
      replaceRecords([await uploadPluginImage(id, file)]);
      showToast({ kind: 'success', text: pick(lang, browserTexts.screenshotUpdated) });
    } catch (error) {
      setNotice(messageOf(error));
    } finally {
      uploadTarget.current = null;
    }
  };

  return {
    capture,
    scanningForMissing,
    staleIds,
    captureMissing,
    captureStale: () => (staleIds.length > 0 ? startCapture(staleIds) : Promise.resolve()),
    recapture,
    uploadFor: (id) => {
      uploadTarget.current = id;
    },
    uploadPicture,
  };
}
