// What each result-table cell shows for a row, and the value the row sorts by in that column.
import type { SoundRow } from './soundRow';

export type SoundCell =
  | { kind: 'text'; text: string }
  | { kind: 'thumbnail' }
  | { kind: 'tags'; tags: string[] }
  | { kind: 'unclassified'; text: string }
  | { kind: 'ucs'; chips: string[]; confidence: string | null; tooltip: string };

const rowFieldColumns = ['score', 'name', 'duration', 'sampleRate', 'channels', 'path', 'bitDepth', 'fileFormat'] as const;
type RowFieldColumn = (typeof rowFieldColumns)[number];
const isRowFieldColumn = (id: string): id is RowFieldColumn => (rowFieldColumns as readonly string[]).includes(id);

const ucsSourceLabels: Readonly<Record<string, string>> = { hybrid_llm: 'LLM', local_clap: 'Local', ai: 'AI' };

const metadataText = (row: SoundRow, key: string): string => {
  const value = row.tableMetadata[key];
  return value === null || value === undefined ? '' : String(value).trim();
};

/** The source label, a space, the confidence in whole percent; null without a label or a finite confidence. */
export function ucsConfidenceLabel(source: unknown, confidence: unknown): string | null {
  const label = typeof source === 'string' ? ucsSourceLabels[source] : undefined;
  const value = typeof confidence === 'number' ? confidence : typeof confidence === 'string' && confidence.trim() ? Number(confidence) : Number.NaN;
  if (!label || !Number.isFinite(value)) return null;
  return `${label} ${Math.round(Math.min(1, Math.max(0, value)) * 100)}%`;
}

export function soundCellContent(row: SoundRow, columnId: string): SoundCell {
  if (isRowFieldColumn(columnId)) return { kind: 'text', text: row[columnId] };
  if (columnId === 'thumbnail') return { kind: 'thumbnail' };
  if (columnId === 'tags') return { kind: 'tags', tags: row.tags };
  if (columnId === 'ucsCatid') {
    const catid = metadataText(row, 'ucsCatid');
    if (!catid) return { kind: 'unclassified', text: 'Unclassified' };
    const subcategory = metadataText(row, 'ucsSubcategory');
    const confidence = ucsConfidenceLabel(row.tableMetadata.ucsSource, row.tableMetadata.ucsConfidence);
    const tooltip = [metadataText(row, 'ucsCategory') || 'UCS', metadataText(row, 'ucsSource'), confidence ?? '']
      .filter((part) => part !== '')
      .join(' · ');
    return { kind: 'ucs', chips: subcategory ? [catid, subcategory] : [catid], confidence, tooltip };
  }
  return { kind: 'text', text: metadataText(row, columnId) || '—' };
}

export function soundSortValue(row: SoundRow, columnId: string): string {
  if (isRowFieldColumn(columnId)) return row[columnId];
  if (columnId === 'thumbnail') return '';
  if (columnId === 'tags') return row.tags.join(', ');
  if (columnId === 'ucsCatid') {
    return [metadataText(row, 'ucsCatid'), metadataText(row, 'ucsSubcategory')].filter((part) => part !== '').join(' · ');
  }
  return metadataText(row, columnId);
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** A sorted copy: digit runs compare as numbers, case and accents are ignored; ties keep their order. */
export function sortSoundRows(rows: readonly SoundRow[], columnId: string, direction: 'asc' | 'desc'): SoundRow[] {
  const sign = direction === 'desc' ? -1 : 1;
  return rows
    .map((row, index) => ({ row, index, value: soundSortValue(row, columnId) }))
    .sort((a, b) => sign * collator.compare(a.value, b.value) || a.index - b.index)
    .map((entry) => entry.row);
}
