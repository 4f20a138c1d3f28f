// The strip of search tabs with their close crosses and the new-tab button.
import { useLang } from '../../desktopShell';
import { ucsDisplayLabel } from '../ucs/ucsLabels';
import type { SoundTab } from './soundTabs';
import './SoundTabStrip.css';

export interface SoundTabStripProps {
  tabs: readonly SoundTab[];
  activeIndex: number;
  onActivate: (index: number) => void;
  onClose: (index: number) => void;
  onNew: () => void;
}

export function SoundTabStrip({ tabs, activeIndex, onActivate, onClose, onNew }: SoundTabStripProps) {
  const { lang } = useLang();
  const closeWord = lang === 'zh' ? '关闭' : 'Close';
  return (
    <div className="source-tabs tabstrip" role="tablist">
      {tabs.map((tab, index) => (
        <div key={tab.id} className={index === activeIndex ? 'source-tab active' : 'source-tab'} data-tab-id={tab.id}>
          <button type="button" role="tab" aria-selected={index === activeIndex} title={ucsDisplayLabel(tab.name, lang)} onClick={() => onActivate(index)}>
            {ucsDisplayLabel(tab.name, lang)}
          </button>
          <span
            role="button"
            tabIndex={0}
            className="source-tab-close"
            aria-label={`${closeWord} ${ucsDisplayLabel(tab.name, lang)}`}
            onClick={() => onClose(index)}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' && event.key !== ' ') return;
              event.preventDefault();
              onClose(index);
            }}
          >
            ×
          </span>
        </div>
      ))}
      <button type="button" className="source-tab-new" aria-label="New tab" onClick={onNew}>
        +
      </button>
    </div>
  );
}
