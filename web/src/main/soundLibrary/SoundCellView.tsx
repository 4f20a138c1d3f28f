// One result-table cell, drawn from its cell content.
import { memo } from 'react';
import { SoundImage } from './artwork/SoundImage';
import { soundCellContent } from './soundCellContent';
import type { SoundRow } from './soundRow';

export const SoundCellView = memo(function SoundCellView({ row, columnId }: { row: SoundRow; columnId: string }) {
  const cell = soundCellContent(row, columnId);
  switch (cell.kind) {
    case 'thumbnail':
      return <SoundImage variant="thumbnail" alt={row.name} assetId={row.id} artworkKey={row.artworkKey} hasArtwork={row.hasArtwork} />;
    case 'tags':
      return (
        <span className="sound-chips">
          {cell.tags.map((tag) => (
            <span key={tag} className="sound-chip">
              {tag}
            </span>
          ))}
        </span>
      );
    case 'unclassified':
      return <span className="sound-ucs-unclassified">{cell.text}</span>;
    case 'ucs':
      return (
        <span className="sound-chips" title={cell.tooltip}>
          {cell.chips.map((chip) => (
            <span key={chip} className="sound-chip ucs">
              {chip}
            </span>
          ))}
          {cell.confidence ? <span className="sound-chip confidence">{cell.confidence}</span> : null}
        </span>
      );
    default:
      return (
        <span className="sound-cell-text" title={cell.text}>
          {cell.text}
        </span>
      );
  }
});
