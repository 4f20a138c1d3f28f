// The host picker: which application the chat works with. Only REAPER can be chosen today.
import { useCallback, useEffect, useRef } from 'react';
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import { chatHostChoices } from './chatHosts';
import { useEscape, useOutsidePress } from './outsidePress';
import './HostPicker.css';

/** The composer's host button carries this attribute: a press on it is not a press outside. */
export const hostPickerTriggerAttribute = 'data-host-picker-trigger';

const texts = {
  en: { dialog: 'Choose Host', heading: 'Host', list: 'Hosts' },
  zh: { dialog: '选择宿主', heading: '宿主', list: '宿主列表' },
} as const;

export interface HostPickerProps {
  lang: Lang;
  selected: string;
  onSelect: (hostId: string) => void;
  onClose: () => void;
}

export function HostPicker({ lang, selected, onSelect, onClose }: HostPickerProps) {
  const t = texts[lang];
  const picker = useRef<HTMLDivElement>(null);
  const close = useCallback(() => onClose(), [onClose]);
  useEscape(close);
  useOutsidePress(picker, `[${hostPickerTriggerAttribute}]`, close);
  useEffect(() => {
    picker.current?.querySelector<HTMLButtonElement>('button[aria-checked="true"]')?.focus();
  }, []);

  return (
    <div ref={picker} className="ds-host-picker" role="dialog" aria-label={t.dialog}>
      <h3 className="ds-host-picker-heading">{t.heading}</h3>
      <ul className="ds-host-picker-list" role="radiogroup" aria-label={t.list}>
        {chatHostChoices.map((host) => {
          const checked = host.enabled && host.id === selected;
          return (
            <li key={host.id}>
              <button
                type="button"
                role="radio"
                aria-checked={checked}
                className="ds-host-picker-item"
                disabled={!host.enabled}
                onClick={() => onSelect(host.id)}
              >
                <span className="ds-host-picker-text">
                  <span className="ds-host-picker-name">{host.name}</span>
                  <span className="ds-host-picker-note">{host.note[lang]}</span>
                </span>
                {checked ? (
                  <svg className="ds-host-picker-check" viewBox="0 0 24 24" aria-hidden="true">
                    <path d="m5 12.5 4.5 4.5L19 7.5" />
                  </svg>
                ) : null}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
