import type { ReactElement } from 'react';

// 24-unit outline glyphs; size, stroke and colour come from the stylesheet.
const glyphs: ReadonlyArray<readonly [string, ReactElement]> = [
  [
    'tools',
    <>
      <rect x="3" y="7" width="18" height="13" rx="2" />
      <path d="M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2" />
      <path d="M3 12h18" />
      <rect x="10.5" y="10.5" width="3" height="3" rx="0.5" />
    </>,
  ],
  ['menu', <path d="M4 6h16M4 12h16M4 18h16" />],
  [
    'panel',
    <>
      <rect x="3" y="4" width="18" height="16" rx="2.5" />
      <path d="M8.5 4v16" />
    </>,
  ],
  [
    'search',
    <>
      <circle cx="11" cy="11" r="6.5" />
      <path d="m16 16 4.5 4.5" />
    </>,
  ],
  [
    'feedback',
    <>
      <path d="M4 5h16v11H9l-5 4z" />
      <path d="M8 9h8M8 12.5h5" />
    </>,
  ],
  ['back', <path d="m15 5-7 7 7 7" />],
  ['forward', <path d="m9 5 7 7-7 7" />],
  [
    'layout',
    <>
      <rect x="3" y="4" width="18" height="16" rx="2.5" />
      <path d="M15.5 4v16" />
    </>,
  ],
  ['chatBubble', <path d="M12 4c4.7 0 8.5 3.3 8.5 7.5S16.7 19 12 19c-1.2 0-2.3-.2-3.3-.6L4 20l1.3-3.9A7 7 0 0 1 3.5 11.5C3.5 7.3 7.3 4 12 4z" />],
  ['soundBars', <path d="M4 10v4M8 6v12M12 3v18M16 8v8M20 11v2" />],
  [
    'projectGrid',
    <>
      <rect x="4" y="4" width="7" height="7" rx="1.5" />
      <rect x="13" y="4" width="7" height="7" rx="1.5" />
      <rect x="4" y="13" width="7" height="7" rx="1.5" />
      <rect x="13" y="13" width="7" height="7" rx="1.5" />
    </>,
  ],
  [
    'database',
    <>
      <ellipse cx="12" cy="5.5" rx="7.5" ry="2.5" />
      <path d="M4.5 5.5v13c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5v-13" />
      <path d="M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5" />
    </>,
  ],
  ['wave', <path d="M2 12h3l2.5-6 4 12 3.5-9 2 3h5" />],
  [
    'folderPlus',
    <>
      <path d="M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18z" />
      <path d="M12 10.5v6M9 13.5h6" />
    </>,
  ],
  ['playlistPlus', <path d="M4 6h11M4 11h11M4 16h7M18 13v7M14.5 16.5h7" />],
  [
    'sun',
    <>
      <circle cx="12" cy="12" r="4" />
      <path d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8" />
    </>,
  ],
  ['moon', <path d="M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z" />],
  [
    'globe',
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.7 3.5 5.7 3.5 9s-1 6.3-3.5 9c-2.5-2.7-3.5-5.7-3.5-9s1-6.3 3.5-9z" />
    </>,
  ],
  [
    'gear',
    <>
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2.5l1.6 2.3 2.7-.7.6 2.7 2.7.6-.7 2.7 2.3 1.6-2.3 1.6.7 2.7-2.7.6-.6 2.7-2.7-.7L12 21.5l-1.6-2.3-2.7.7-.6-2.7-2.7-.6.7-2.7L2.5 12l2.3-1.6-.7-2.7 2.7-.6.6-2.7 2.7.7z" />
    </>,
  ],
  [
    'refresh',
    <>
      <path d="M20 12a8 8 0 1 1-2.3-5.7" />
      <path d="M20 4v5h-5" />
    </>,
  ],
  ['play', <path d="M7 4.5v15l13-7.5z" fill="currentColor" stroke="none" />],
  ['pause', <path d="M8 5v14M16 5v14" strokeWidth={3} />],
  ['close', <path d="M6 6l12 12M18 6 6 18" />],
  [
    'logout',
    <>
      <path d="M10 4H5.5A1.5 1.5 0 0 0 4 5.5v13A1.5 1.5 0 0 0 5.5 20H10" />
      <path d="M14 8l4 4-4 4M18 12H9" />
    </>,
  ],
  ['check', <path d="m5 12.5 4.5 4.5L19 7" strokeWidth={2.6} />],
];

const sparkle = <path d="M12 3c.8 4.6 2.4 6.2 7 7-4.6.8-6.2 2.4-7 9-.8-6.6-2.4-8.2-7-9 4.6-.8 6.2-2.4 7-7z" />;

/** The glyph of a name; an unknown name shows the sparkle. */
export function Icon({ name }: { name: string }) {
  const glyph = glyphs.find(([glyphName]) => glyphName === name)?.[1] ?? sparkle;
  return (
    <svg viewBox="0 0 24 24" aria-hidden="true" data-icon={name}>
      {glyph}
    </svg>
  );
}
