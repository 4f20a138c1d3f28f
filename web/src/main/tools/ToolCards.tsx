// The cards of the tools panel: a catalogue package, an installed earlier version, an open job of
// an item the catalogue no longer lists.
import { Icon } from '../../design-shell/Icon';
import { useLang } from '../../desktopShell';
import { formatToolBytes } from './formatToolBytes';
import { ToolPackageActions } from './ToolPackageActions';
import { assessmentBadge, assessmentReasonText, toolsPanelTexts as texts } from './toolsTexts';
import type { ToolInstallation, ToolJob, ToolPackage } from './toolsTypes';

export function ToolPackageCard({ item, job }: { item: ToolPackage; job?: ToolJob }) {
  const { lang } = useLang();
  const videoUnderstanding = item.capability === 'video_semantic';
  const status = item.assessment?.status ?? 'unknown';
  const badge = assessmentBadge(status, lang);
  const reasons = status === 'unknown' ? [] : (item.assessment?.reasons ?? []);
  return (
    <article className="tools-card" data-package={item.packageId} data-version={item.version}>
      <header className="tools-card-head">
        <span className="tools-card-icon">
          <Icon name={videoUnderstanding ? 'sparkle' : 'search'} />
        </span>
        <div className="tools-card-title">
          <h3>{item.name}</h3>
          <span className="tools-capability">{(videoUnderstanding ? texts.videoUnderstanding : texts.videoTextRecognition)[lang]}</span>
        </div>
        {badge ? (
          <span className="tools-badge" data-status={status}>
            {badge}
          </span>
        ) : null}
      </header>
      <p className="tools-description">{lang === 'zh' ? item.descriptionZh : item.descriptionEn}</p>
      <dl className="tools-facts">
        <div>
          <dt>{texts.modelSize[lang]}</dt>
          <dd>{formatToolBytes(item.downloadBytes)}</dd>
        </div>
        <div>
          <dt>{texts.files[lang]}</dt>
          <dd>{item.files?.length ?? 0}</dd>
        </div>
        <div>
          <dt>{texts.version[lang]}</dt>
          <dd>{item.version}</dd>
        </div>
      </dl>
      {reasons.length > 0 ? (
        <ul className="tools-reasons">
          {reasons.map((reason, index) => (
            <li key={`${reason}-${index}`}>{assessmentReasonText(reason, lang)}</li>
          ))}
        </ul>
      ) : null}
      <ToolPackageActions
        packageId={item.packageId}
        version={item.version}
        sizeBytes={item.downloadBytes}
        installationId={item.installationId}
        installationStatus={item.installationStatus}
        downloadAvailable={item.downloadAvailable}
        job={job}
      />
    </article>
  );
}

export function EarlierVersionCard({ installation, job }: { installation: ToolInstallation; job?: ToolJob }) {
  const { lang } = useLang();
  return (
    <article className="tools-card" data-package={installation.packageId} data-version={installation.version}>
      <header className="tools-card-head">
        <div className="tools-card-title">
          <h3>
            {installation.packageId} · {installation.version}
          </h3>
          <span className="tools-capability">{texts.earlierVersion[lang]}</span>
        </div>
      </header>
      <ToolPackageActions
        packageId={installation.packageId}
        version={installation.version}
        sizeBytes={installation.sizeBytes}
        installationId={installation.installationId}
        installationStatus={installation.status}
        downloadAvailable
        job={job}
      />
    </article>
  );
}

export function OpenJobCard({ job }: { job: ToolJob }) {
  return (
    <article className="tools-card" data-package={job.packageId} data-version={job.version}>
      <header className="tools-card-head">
        <div className="tools-card-title">
          <h3>
            {job.packageId} · {job.version}
          </h3>
        </div>
      </header>
      <ToolPackageActions packageId={job.packageId} version={job.version} sizeBytes={job.totalBytes} downloadAvailable={false} job={job} />
    </article>
  );
}
