// One result-table cell, drawn from its cell content. A text cell holds its text directly, with
// its full text as the cell's tooltip: the cell clips it with an ellipsis, so no element inside is
// needed for that, and a row mounting during a scroll has fewer elements to build and lay out.
import { memo } from 'react';
import { SoundImage } from './artwork/SoundImage';
import { soundCellContent } from './soundCellContent';
import type { SoundRow } from './soundRow';

export const SoundCellView = memo(function SoundCellView({ row, columnId, auditioned }: { row: SoundRow; columnId: string; auditioned: boolean }) {
  const cell = soundCellContent(row, columnId);
  const className = columnId === 'name' && auditioned ? 'auditioned' : undefined;
  if (cell.kind === 'text') {
    return (
      <td data-column={columnId} className={className} title={cell.text}>
        {cell.text}
      </td>
    );
  }
  // Chips and the thumbnail keep inside their cell by themselves, so the cell needs no clip of
  // its own: every clip is one more piece the browser paints and composites apart on each frame.
  const boxed = cell.kind !== 'unclassified';
  return (
    <td data-column={columnId} className={boxed ? (className ? `${className} sound-cell-boxed` : 'sound-cell-boxed') : className}>
      <SoundCellInside row={row} cell={cell} />
    </td>
  );
});

function SoundCellInside({ row, cell }: { row: SoundRow; cell: Exclude<ReturnType<typeof soundCellContent>, { kind: 'text' }> }) {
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
  }
}
