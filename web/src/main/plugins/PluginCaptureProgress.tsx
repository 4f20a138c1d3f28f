// The progress of the followed capture job, with stop, resume and dismiss.
import { useLang } from '../../desktopShell';
import { captureTexts, pick } from './pluginTexts';
import { isLiveCaptureJob, isResumableCaptureJob, type PluginCaptureJob } from './pluginTypes';

export function PluginCaptureProgress({ job, starting, onStop, onResume, onDismiss }: { job: PluginCaptureJob; starting: boolean; onStop: () => void; onResume: () => void; onDismiss: () => void }) {
  const { lang } = useLang();
  const busy = isLiveCaptureJob(job);
  const heading = busy ? captureTexts.busy : job.status === 'interrupted' ? captureTexts.interrupted : job.status === 'cancelled' ? captureTexts.stopped : captureTexts.finished;
  const resumable = isResumableCaptureJob(job);
  return (
    <section className="plugin-capture" aria-label={pick(lang, heading)}>
      <strong>{`${pick(lang, heading)} · ${job.completed} / ${job.total}`}</strong>
      {busy ? (
        <button type="button" onClick={onStop}>
          {pick(lang, captureTexts.stop)}
        </button>
      ) : (
        <>
          {resumable ? (
            <button type="button" disabled={starting} onClick={onResume}>
              {pick(lang, captureTexts.resume)}
            </button>
          ) : null}
          <button type="button" aria-label={pick(lang, captureTexts.dismiss)} onClick={onDismiss}>
            ×
          </button>
        </>
      )}
      <progress max={Math.max(1, job.total)} value={job.completed} />
      {job.error ? <p role="alert">{job.error}</p> : null}
    </section>
  );
}
