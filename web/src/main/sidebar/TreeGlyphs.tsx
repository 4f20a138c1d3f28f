// The tree's own row glyphs (24-unit outlines, sized and coloured by the stylesheet).

export const FolderGlyph = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <path d="M3.5 7.5A1.5 1.5 0 0 1 5 6h4.2l2 2.2H19a1.5 1.5 0 0 1 1.5 1.5v8.3A1.5 1.5 0 0 1 19 19.5H5A1.5 1.5 0 0 1 3.5 18z" />
  </svg>
);

export const ListGlyph = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <path d="M8.5 7h11M8.5 12h11M8.5 17h11M4.5 7h.01M4.5 12h.01M4.5 17h.01" />
  </svg>
);

export const ChatGlyph = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <path d="M12 4c4.7 0 8.5 3.3 8.5 7.5S16.7 19 12 19c-1.2 0-2.3-.2-3.3-.6L4 20l1.3-3.9A7 7 0 0 1 3.5 11.5C3.5 7.3 7.3 4 12 4z" />
  </svg>
);

export const ChevronGlyph = ({ open }: { open: boolean }) => (
  <svg viewBox="0 0 24 24" aria-hidden="true" data-open={open ? 'true' : 'false'}>
    <path d={open ? 'm6 9 6 6 6-6' : 'm9 6 6 6-6 6'} />
  </svg>
);

export const DotsGlyph = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <circle cx="5.5" cy="12" r="1.7" />
    <circle cx="12" cy="12" r="1.7" />
    <circle cx="18.5" cy="12" r="1.7" />
  </svg>
);

export const CheckGlyph = () => (
  <svg viewBox="0 0 24 24" aria-hidden="true">
    <path d="m5 12.5 4.5 4.5L19 7" />
  </svg>
);

export const entryGlyph = (kind: 'chat' | 'playlist' | 'folder') => (kind === 'chat' ? <ChatGlyph /> : kind === 'playlist' ? <ListGlyph /> : <FolderGlyph />);
