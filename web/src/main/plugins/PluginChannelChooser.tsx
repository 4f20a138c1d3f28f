// The channel badge of a card, or a button that opens a chooser of the group's channel builds.
import { useEffect, useState, type MouseEvent, type SyntheticEvent } from 'react';
import { createPortal } from 'react-dom';
import { useLang } from '../../desktopShell';
import { channelLongLabels, channelShortLabels } from './pluginChannels';
import type { PluginVariant } from './pluginCards';
import { fill, pick } from './pluginTexts';

const chooserTexts = {
  label: { en: '{name} · Choose channel version: {channel}', zh: '{name} · 切换声道版本：{channel}' },
  title: { en: 'Load as: {channel}', zh: '导入版本：{channel}' },
  close: { en: 'Close channel selector', zh: '关闭声道选择' },
  loadAs: { en: 'Load as', zh: '导入版本' },
  versions: { en: 'Channel versions', zh: '声道版本' },
  default: { en: 'Default', zh: '默认' },
};

const chooserWidth = 280;

export function chooserPosition(button: DOMRect, panelLeft: number, window: { width: number; height: number }, variants: number): { left: number; top: number } {
  const left = Math.min(Math.max(panelLeft + 12, button.right - chooserWidth), Math.max(12, window.width - 292));
  const top = Math.max(12, Math.min(button.bottom + 8, window.height - (116 + 42 * variants)));
  return { left, top };
}

export interface PluginChannelChooserProps {
  name: string;
  variants: PluginVariant[];
  selectedId: string;
  defaultId: string;
  onChange: (id: string) => void;
  disabled?: boolean;
}

export function PluginChannelChooser({ name, variants, selectedId, defaultId, onChange, disabled = false }: PluginChannelChooserProps) {
  const { lang } = useLang();
  const [position, setPosition] = useState<{ left: number; top: number; host: Element } | null>(null);
  const selected = variants.find((variant) => variant.id === selectedId);

  useEffect(() => {
    if (disabled) setPosition(null);
  }, [disabled]);
  useEffect(() => {
    if (!position) return undefined;
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && setPosition(null);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [position]);

  if (!selected || (variants.length === 1 && selected.channel === 'unspecified')) return null;
  const short = selected.channel === 'mono' ? 'M' : 'ST';
  const long = pick(lang, channelLongLabels[selected.channel]);
  if (variants.length === 1) {
    return (
      <span className="plugin-channel-badge" title={long}>
        {short}
      </span>
    );
  }
  const open = (event: MouseEvent<HTMLButtonElement>) => {
    event.stopPropagation();
    const panel = event.currentTarget.closest('.plugin-browser')?.getBoundingClientRect();
    const place = chooserPosition(event.currentTarget.getBoundingClientRect(), panel?.left ?? 0, { width: window.innerWidth, height: window.innerHeight }, variants.length);
    // Rendered at the shell's root: a card's picture is transformed and clips what it holds.
    setPosition({ ...place, host: event.currentTarget.closest('.design-shell') ?? document.body });
  };
  // Events of the portal still bubble through the card in React's tree: none may reach it.
  const keep = (event: SyntheticEvent) => event.stopPropagation();
  return (
    <>
      <button
        type="button"
        className="plugin-channel-button"
        disabled={disabled}
        aria-label={fill(pick(lang, chooserTexts.label), { name, channel: long })}
        title={fill(pick(lang, chooserTexts.title), { channel: long })}
        onClick={open}
        onPointerDown={(event) => event.stopPropagation()}
        onDoubleClick={(event) => event.stopPropagation()}
      >
        {short}
      </button>
      {position
        ? createPortal(
            <div className="plugin-chooser-backdrop" onClick={(event) => (event.stopPropagation(), setPosition(null))} onPointerDown={keep} onDoubleClick={keep} onContextMenu={keep} onKeyDown={keep}>
              <div className="plugin-chooser" role="dialog" aria-label={name} style={{ left: position.left, top: position.top, width: chooserWidth }} onClick={(event) => event.stopPropagation()}>
                <div className="plugin-chooser-head">
                  <strong>{name}</strong>
                  <button type="button" aria-label={pick(lang, chooserTexts.close)} onClick={() => setPosition(null)}>
                    ×
                  </button>
                </div>
                <p>{pick(lang, chooserTexts.loadAs)}</p>
                <div role="group" aria-label={pick(lang, chooserTexts.versions)}>
                  {variants.map((variant) => (
                    <button
                      key={variant.id}
                      type="button"
                      className="plugin-chooser-option"
                      aria-pressed={variant.id === selectedId}
                      onClick={() => {
                        onChange(variant.id);
                        setPosition(null);
                      }}
                    >
                      <span>{channelShortLabels[variant.channel]}</span>
                      <span>{pick(lang, channelLongLabels[variant.channel])}</span>
                      {variant.id === defaultId ? <em>{pick(lang, chooserTexts.default)}</em> : null}
                      {variant.id === selectedId ? <span aria-hidden="true">✓</span> : null}
                    </button>
                  ))}
                </div>
              </div>
            </div>,
            position.host,
          )
        : null}
    </>
  );
}
