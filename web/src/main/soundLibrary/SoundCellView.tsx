// One result-table cell, drawn from its cell content. The row calls this for each column instead of
// mounting a component per cell: a row mounting during a scroll then builds its cells in its own
// render, with no component, props comparison or hook of their own (only the thumbnail has hooks).
// A text cell holds its text directly, with its full text as the cell's tooltip: the cell clips it
// with an ellipsis, so no element inside is needed for that. Chips sit directly in their cell too,
// which clips them, so a chip cell builds no wrapper box of its own.
import type { ReactElement } from 'react';
import { SoundImage } from './artwork/SoundImage';
import { soundCellContent } from './soundCellContent';
import type { SoundRow } from './soundRow';

export function soundCellElement(row: SoundRow, columnId: string, auditioned: boolean): ReactElement {
  const cell = soundCellContent(row, columnId);
  const className = auditioned ? 'auditioned' : undefined;
  switch (cell.kind) {
    case 'text':
      return (
        <td key={columnId} data-column={columnId} className={className} title={cell.text}>
          {cell.text}
        </td>
      );
    case 'thumbnail':
      // The thumbnail keeps inside its cell by itself, so the cell needs no clip of its own: every
      // clip is one more piece the browser paints and composites apart on each frame.
      return (
        <td key={columnId} data-column={columnId} className={className ? `${className} sound-cell-boxed` : 'sound-cell-boxed'}>
          <SoundImage variant="thumbnail" alt={row.name} assetId={row.id} artworkKey={row.artworkKey} hasArtwork={row.hasArtwork} />
        </td>
      );
    case 'tags':
      return (
        <td key={columnId} data-column={columnId} className={className}>
          {cell.tags.map((tag) => (
            <span key={tag} className="sound-chip">
              {tag}
            </span>
          ))}
        </td>
      );
    case 'unclassified':
      return (
        <td key={columnId} data-column={columnId} className={className}>
          <span className="sound-ucs-unclassified">{cell.text}</span>
        </td>
      );
    case 'ucs':
      return (
        <td key={columnId} data-column={columnId} className={className} title={cell.tooltip}>
          {cell.chips.map((chip) => (
            <span key={chip} className="sound-chip ucs">
              {chip}
            </span>
          ))}
          {cell.confidence ? <span className="sound-chip confidence">{cell.confidence}</span> : null}
        </td>
      );
  }
}
