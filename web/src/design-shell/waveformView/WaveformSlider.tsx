// The small slider of the waveform panels (volume, speed): press and drag, keys, and a double
// click back to the default.
import { useEffect, useRef, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { sliderValueAt, sliderValueForKey, type SliderRange } from './sliderValue';

export interface WaveformSliderProps {
  value: number;
  defaultValue: number;
  onChange: (value: number) => void;
  onCommit: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  label: string;
}

export function WaveformSlider({ value, defaultValue, onChange, onCommit, min = 0, max = 100, step = 1, label }: WaveformSliderProps) {
  const range: SliderRange = { min, max, step };
  const track = useRef<HTMLDivElement>(null);
  const stopDrag = useRef<(() => void) | null>(null);
  useEffect(() => () => stopDrag.current?.(), []);

  const valueAt = (x: number): number => {
    const rect = track.current?.getBoundingClientRect();
    return sliderValueAt(rect && rect.width > 0 ? (x - rect.left) / rect.width : 0, range);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    stopDrag.current?.();
    const { pointerId } = event;
    onChange(valueAt(event.clientX));
    let frame = 0;
    let pendingX: number | null = null;
    const move = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      pendingX = e.clientX;
      if (frame) return;
      frame = window.requestAnimationFrame(() => {
        frame = 0;
        if (pendingX !== null) onChange(valueAt(pendingX));
      });
    };
    const up = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      stop();
      const final = valueAt(e.clientX);
      onChange(final);
      onCommit(final);
    };
    const stop = () => {
      if (frame) window.cancelAnimationFrame(frame);
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', up);
      stopDrag.current = null;
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', up);
    stopDrag.current = stop;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = sliderValueForKey(event.key, value, range);
    if (next === null) return;
    event.preventDefault();
    onChange(next);
    onCommit(next);
  };

  const onDoubleClick = () => {
    onChange(defaultValue);
    onCommit(defaultValue);
  };

  const percent = max > min ? ((Math.min(Math.max(value, min), max) - min) / (max - min)) * 100 : 0;
  return (
    <div
      ref={track}
      className="ds-slider"
      role="slider"
      tabIndex={0}
      aria-label={label}
      aria-valuemin={min}
      aria-valuemax={max}
      aria-valuenow={value}
      onPointerDown={onPointerDown}
      onKeyDown={onKeyDown}
      onDoubleClick={onDoubleClick}
    >
      <span className="ds-slider-track" />
      <span className="ds-slider-fill" style={{ width: `${percent}%` }} />
      <span className="ds-slider-thumb" style={{ left: `${percent}%` }} />
    </div>
  );
}
