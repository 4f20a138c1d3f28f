// The find-similar split button: the run part searches from the chosen reference source, the
// toggle opens a small radio menu to choose it (arrow keys, Home, End, Escape).
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useLang } from '../../../desktopShell';
import type { FindSimilarSource } from './useFindSimilarRunner';
import './FindSimilarControl.css';

export interface FindSimilarControlProps {
  source: FindSimilarSource;
  onSourceChange: (source: FindSimilarSource) => void;
  onSearch: () => void;
  disabled: boolean;
  busy: boolean;
  resultActive: boolean;
}

const sources: FindSimilarSource[] = ['app', 'daw'];

export function FindSimilarControl({ source, onSourceChange, onSearch, disabled, busy, resultActive }: FindSimilarControlProps) {
  const { lang } = useLang();
  const zh = lang === 'zh';
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const toggleRef = useRef<HTMLButtonElement>(null);
  const itemRefs = useRef<Array<HTMLButtonElement | null>>([]);
  const labels: Record<FindSimilarSource, { name: string; hint: string }> = {
    app: { name: zh ? 'App 中选中的声音' : 'Selected sound in App', hint: zh ? '使用音频列表当前选中项' : 'Use the current audio list selection' },
    daw: { name: zh ? 'DAW 中选中的声音' : 'Selected sound in DAW', hint: zh ? '使用片段干声；有处理时使用原文件' : 'Use dry audio; processed items use the original file' },
  };

  useEffect(() => {
    if (!open) return;
    itemRefs.current[sources.indexOf(source)]?.focus();
    const onPress = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('pointerdown', onPress, true);
    return () => window.removeEventListener('pointerdown', onPress, true);
    // Focus moves to the chosen item only when the menu opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const close = () => {
    setOpen(false);
    toggleRef.current?.focus();
  };
  const choose = (next: FindSimilarSource) => {
    onSourceChange(next);
    close();
  };
  const onMenuKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const index = itemRefs.current.findIndex((item) => item === document.activeElement);
    const focusAt = (at: number) => itemRefs.current[(at + sources.length) % sources.length]?.focus();
    if (event.key === 'Escape') close();
    else if (event.key === 'ArrowDown') focusAt(index + 1);
    else if (event.key === 'ArrowUp') focusAt(index - 1);
    else if (event.key === 'Home') focusAt(0);
    else if (event.key === 'End') focusAt(sources.length - 1);
    else return;
    event.preventDefault();
  };

  return (
    <div
      className="find-similar-control"
      ref={rootRef}
      onBlur={(event) => {
        // Focus moving to nothing (the app root blurs a clicked button) keeps the menu open.
        const next = event.relatedTarget as Node | null;
        if (open && next !== null && !rootRef.current?.contains(next)) setOpen(false);
      }}
    >
      <button
        type="button"
        className="find-similar-control__run"
        aria-pressed={resultActive}
        disabled={busy || (source === 'app' && disabled)}
        title={labels[source].name}
        onClick={onSearch}
      >
        <span className="find-similar-control__icon" aria-hidden="true">
          {source === 'app' ? '◎' : '⧉'}
        </span>
        {busy ? (zh ? '正在查找…' : 'Finding…') : zh ? '查找相似' : 'Find Similar'}
      </button>
      <button
        type="button"
        ref={toggleRef}
        className="find-similar-control__toggle"
        aria-label={zh ? '切换参考音频来源' : 'Switch reference audio source'}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        ▾
      </button>
      {open ? (
        <div className="find-similar-control__menu" role="menu" onKeyDown={onMenuKey}>
          <div className="find-similar-control__heading">{zh ? '搜索参考音频' : 'Search reference audio'}</div>
          {sources.map((item, index) => (
            <button
              key={item}
              type="button"
              role="menuitemradio"
              aria-checked={item === source}
              ref={(element) => {
                itemRefs.current[index] = element;
              }}
              className="find-similar-control__item"
              onClick={() => choose(item)}
            >
              <span className="find-similar-control__name">{labels[item].name}</span>
              <span className="find-similar-control__hint">{labels[item].hint}</span>
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
