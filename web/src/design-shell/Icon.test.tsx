import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Icon } from './Icon';

afterEach(cleanup);

describe('Icon', () => {
  it('draws a distinct glyph per known name and the sparkle otherwise', () => {
    const drawn = (name: string) => {
      const { container, unmount } = render(<Icon name={name} />);
      const markup = container.querySelector('svg')?.innerHTML ?? '';
      unmount();
      return markup;
    };
    const names = ['tools', 'menu', 'panel', 'search', 'feedback', 'back', 'forward', 'layout', 'chatBubble', 'soundBars', 'projectGrid', 'database', 'wave', 'folderPlus', 'playlistPlus', 'sun', 'moon', 'globe', 'gear', 'refresh', 'play', 'pause', 'close', 'logout', 'check'];
    const sparkle = drawn('spark');
    const glyphs = names.map(drawn);
    expect(new Set([...glyphs, sparkle]).size).toBe(names.length + 1);
    expect(drawn('no-such-icon')).toBe(sparkle);
  });
});
