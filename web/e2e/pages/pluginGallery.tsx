// Test-only page: the plug-in gallery alone over a number of generated plug-ins (`?count=`), all
// shown, for the benchmark. `window.pluginProbe` times a width change up to the next painted frame
// and the frames of a scroll through the gallery.
import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { PluginGallery } from '../../src/main/plugins/PluginGallery';
import { pluginCard } from '../../src/main/plugins/pluginCards';
import { groupPlugins } from '../../src/main/plugins/pluginChannels';
import { targetRowHeight } from '../../src/main/plugins/galleryRows';
import type { PluginRecord } from '../../src/main/plugins/pluginTypes';
import '../../src/design-shell/design-shell.css';
import '../../src/main/plugins/PluginBrowser.css';

const params = new URLSearchParams(window.location.search);
const count = Number(params.get('count') ?? '5000');
const ignore = () => undefined;
const actions = { select: ignore, importCard: ignore, preview: ignore, toggleHidden: ignore, toggleFavorite: ignore, addToChain: ignore, chooseChannel: ignore, openMenu: ignore, pointerDown: ignore };

function pictureUrl(width: number, height: number, hue: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (context) {
    context.fillStyle = `hsl(${hue} 60% 45%)`;
    context.fillRect(0, 0, width, height);
  }
  return canvas.toDataURL('image/png');
}

const sizes = [
  [320, 200],
  [240, 240],
  [400, 180],
  [260, 360],
] as const;
const pictures = sizes.map(([width, height], index) => ({ url: pictureUrl(width, height, index * 80), width, height }));

declare global {
  interface Window {
    pluginProbe?: {
      cards: number;
      resize: (width: number) => Promise<{ ms: number; rendered: number }>;
      scroll: (frames: number, step: number) => Promise<number[]>;
    };
  }
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));

function Probe() {
  const cards = useMemo(() => {
    const records: PluginRecord[] = Array.from({ length: count }, (_, i) => {
      const picture = pictures[i % pictures.length] as (typeof pictures)[number];
      return {
        id: `vst3:plugin-${i}`,
        name: `Plugin ${i + 1}${i % 3 === 0 ? ' (Stereo)' : ''}`,
        creator: `Maker ${i % 40}`,
        category: ['Delay', 'Reverb', 'EQ', 'Dynamics', 'Synth'][i % 5] as string,
        function: i % 9 === 0 ? 'instrument' : 'effect',
        format: i % 2 ? 'VST3' : 'CLAP',
        source: 'third_party',
        favorite: i % 11 === 0,
        captureStatus: '',
        ...(i % 13 === 0 ? {} : { image: { url: picture.url, width: picture.width, height: picture.height, source: 'capture', freshness: 'current', stale: false } }),
      };
    });
    return groupPlugins(records).map((group) => pluginCard(group, {}, false, 'en'));
  }, []);
  const [width, setWidth] = useState(1200);
  const scroller = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (window.pluginProbe) return;
    void nextFrame().then(() => {
      window.pluginProbe = {
        cards: cards.length,
        resize: async (next) => {
          const from = performance.now();
          flushSync(() => setWidth(next));
          const to = await nextFrame();
          return { ms: to - from, rendered: document.querySelectorAll('.plugin-gallery-slot').length };
        },
        scroll: async (frames, step) => {
          const element = scroller.current;
          const times: number[] = [];
          if (!element) return times;
          let last = await nextFrame();
          for (let frame = 0; frame < frames; frame += 1) {
            element.scrollTop += step;
            const now = await new Promise<number>((resolve) => requestAnimationFrame(resolve));
            times.push(now - last);
            last = now;
          }
          return times;
        },
      };
    });
  }, [cards.length]);
  return (
    <div ref={scroller} style={{ height: '100%', overflow: 'auto' }}>
      <div style={{ width }}>
        <PluginGallery cards={cards} view="grid" width={width} targetHeight={targetRowHeight(width, 900)} selectedGroupId={null} actions={actions} scroller={scroller} />
      </div>
    </div>
  );
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
