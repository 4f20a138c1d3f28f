// The crumbs of the selected sound's path; a folder crumb browses that folder.
import { Fragment } from 'react';
import { pathCrumbs, type PathCrumb } from '../selection/pathCrumbs';
import './SoundPathCrumbs.css';

export function SoundPathCrumbs({ path, name, onBrowse }: { path: string; name: string; onBrowse: (crumb: PathCrumb) => void }) {
  const crumbs = pathCrumbs(path, name);
  return (
    <nav className="sound-breadcrumb-path" aria-label="Sound path">
      {crumbs.map((crumb, index) => (
        <Fragment key={`${index}:${crumb.prefix ?? crumb.label}`}>
          {index > 0 ? <span className="sound-crumb-separator" aria-hidden="true">›</span> : null}
          {crumb.current || crumb.prefix === undefined ? (
            <span className="sound-crumb current" aria-current={crumb.current ? 'page' : undefined} title={path}>
              {crumb.label}
            </span>
          ) : (
            <button type="button" className="sound-crumb" title={crumb.prefix} onClick={() => onBrowse(crumb)}>
              {crumb.label}
            </button>
          )}
        </Fragment>
      ))}
    </nav>
  );
}
