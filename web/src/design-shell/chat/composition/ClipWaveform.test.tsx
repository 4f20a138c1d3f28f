import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const loads = vi.hoisted(() => [] as unknown[]);
vi.mock('./clipWaveformCache', () => ({
  loadClipWaveform: (source: unknown) => {
    loads.push(source);
    return new Promise(() => undefined);
  },
}));

const { ClipWaveform } = await import('./ClipWaveform');

/** Records how each observer watches, and lets the test report an intersection. */
class RecordingObserver {
  static made: RecordingObserver[] = [];
  readonly observed: Element[] = [];
  constructor(
    readonly report: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    RecordingObserver.made.push(this);
  }
  observe(element: Element): void {
    this.observed.push(element);
  }
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}

beforeEach(() => {
  RecordingObserver.made = [];
  loads.length = 0;
  vi.stubGlobal('IntersectionObserver', RecordingObserver);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('clip waveform', () => {
  it('waits until the clip comes within 280 px of the chat thread that scrolls it, not of the window', () => {
    const { getByTestId } = render(
      <div data-testid="thread" style={{ overflowY: 'auto' }}>
        <div style={{ overflowX: 'auto', overflowY: 'hidden' }}>
          <ClipWaveform clip={{ id: 'a', assetId: 4, sourceIn: 0, sourceOut: 1 }} sourceDuration={2} />
        </div>
      </div>,
    );
    const [observer] = RecordingObserver.made;
    expect(observer?.options.root).toBe(getByTestId('thread'));
    expect(observer?.options.rootMargin).toBe('280px 0px 280px 0px');
    expect(loads).toEqual([]);
    act(() => observer?.report([{ isIntersecting: true, target: observer.observed[0] } as IntersectionObserverEntry], observer as unknown as IntersectionObserver));
    expect(loads).toEqual([{ kind: 'asset', assetId: 4 }]);
  });
});
