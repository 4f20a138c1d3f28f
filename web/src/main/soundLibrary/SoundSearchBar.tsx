// The search bar (lock, text, smart, find similar) and the locked-terms bar below it.
import type { ReactNode } from 'react';
import { useLang } from '../../desktopShell';
import type { SoundTab } from './soundTabs';
import './SoundSearchBar.css';

export interface SoundSearchBarProps {
  tab: SoundTab;
  onDraftChange: (text: string) => void;
  onSubmit: () => void;
  onToggleLock: () => void;
  onToggleSmart: () => void;
  onRemoveLockedTerm: (term: string) => void;
  onClearLockedTerms: () => void;
  /** The find-similar control, at the end of the bar. */
  findSimilar?: ReactNode;
}

const MagnifierIcon = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true" className="sound-search-icon">
    <circle cx="11" cy="11" r="6.5" />
    <path d="m16 16 4.5 4.5" />
  </svg>
);

const LockIcon = ({ open }: { open: boolean }) => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <rect x="5" y="11" width="14" height="10" rx="2" />
    <path d={open ? 'M8 11V7a4 4 0 0 1 7.5-2' : 'M8 11V7a4 4 0 0 1 8 0v4'} />
  </svg>
);

export function SoundSearchBar(props: SoundSearchBarProps) {
  const { t } = useLang();
  const { tab } = props;
  return (
    <>
      <div className="sound-searchbar">
        <div className="sound-search-field">
          <MagnifierIcon />
          <button type="button" className="sound-lock-button" aria-label="Lock search terms" aria-pressed={tab.locked} onClick={props.onToggleLock}>
            <LockIcon open={!tab.locked} />
          </button>
          <input
            type="text"
            placeholder={t('searchSounds')}
            data-workbench-search="true"
            value={tab.draftQuery}
            onChange={(event) => props.onDraftChange(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || event.repeat || event.nativeEvent.isComposing) return;
              event.preventDefault();
              props.onSubmit();
            }}
          />
        </div>
        <button type="button" className={tab.smart ? 'sound-smart-button active' : 'sound-smart-button'} aria-label={t('smartSearch')} aria-pressed={tab.smart} onClick={props.onToggleSmart}>
          ✦ Smart
        </button>
        <div className="sound-find-similar-slot">{props.findSimilar}</div>
      </div>
      <div className={tab.locked ? 'sound-locked-terms active' : 'sound-locked-terms'}>
        {tab.lockedTerms.map((term) => (
          <span key={term} className="sound-locked-chip">
            <LockIcon open={false} />
            {term}
            <button type="button" aria-label={`${t('remove')} ${term}`} onClick={() => props.onRemoveLockedTerm(term)}>
              ×
            </button>
          </span>
        ))}
        {tab.lockedTerms.length > 0 ? (
          <button type="button" className="sound-locked-clear" onClick={props.onClearLockedTerms}>
            {t('clearAll')}
          </button>
        ) : null}
      </div>
    </>
  );
}
