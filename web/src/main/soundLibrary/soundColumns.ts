// The column model of the sound result table: ids (also the keys of search filters and of the
// sort column), labels, groups, widths and the columns shown by default.

export type SoundColumnGroupId = 'files' | 'metadata' | 'ai' | 'ucs';
export type SoundColumnFilterKind = 'number' | 'none' | 'text' | 'values' | 'tags' | 'date';

export interface SoundColumn {
  id: string;
  label: string;
  zh: string;
  group: SoundColumnGroupId | null;
  filterKind: SoundColumnFilterKind;
  sortable: boolean;
  width: number;
  defaultVisible: boolean;
}

type Row = [string, string, string, SoundColumnGroupId | null, SoundColumnFilterKind, boolean, number, boolean];

const rows: Row[] = [
  ['score', 'Score', '评分', null, 'number', true, 60, true],
  ['thumbnail', 'Image', '图片', 'files', 'none', false, 58, true],
  ['name', 'Name', '名称', 'files', 'text', true, 280, true],
  ['duration', 'Dur', '时长', 'files', 'number', true, 78, true],
  ['sampleRate', 'SR', '采样率', 'files', 'values', true, 78, true],
  ['channels', 'Ch', '声道', 'files', 'values', true, 54, true],
  ['tags', 'Audio Tags', '音频标签', 'files', 'tags', true, 220, false],
  ['bitDepth', 'Bit Depth', '位深', 'files', 'values', true, 90, false],
  ['fileFormat', 'File Format', '文件格式', 'files', 'values', true, 92, false],
  ['path', 'File Path', '文件路径', 'files', 'text', true, 260, false],
  ['library', 'Library', '音效库', 'files', 'values', true, 150, false],
  ['description', 'Description', '描述', 'metadata', 'text', true, 260, false],
  ['originator', 'Originator', '制作方', 'metadata', 'values', true, 150, false],
  ['tape', 'Tape', '录音带', 'metadata', 'values', true, 120, false],
  ['scene', 'Scene', '场景', 'metadata', 'values', true, 120, false],
  ['take', 'Take', '录音条次', 'metadata', 'text', true, 90, false],
  ['note', 'Note', '备注', 'metadata', 'text', true, 220, false],
  ['project', 'Project', '项目', 'metadata', 'values', true, 150, false],
  ['category', 'Category', '分类', 'metadata', 'values', true, 150, false],
  ['subcategory', 'Subcategory', '子分类', 'metadata', 'values', true, 150, false],
  ['reference', 'Reference', '参考', 'metadata', 'text', true, 180, false],
  ['origDate', 'Origination Date', '创建日期', 'metadata', 'date', true, 140, false],
  ['dateAdded', 'Date Added', '添加日期', 'metadata', 'date', true, 140, false],
  ['smartDesc', 'Smart Description', '智能描述', 'ai', 'text', true, 260, false],
  ['ucsCatid', 'UCS', 'UCS', 'ucs', 'values', true, 220, true],
  ['ucsCategory', 'UCS Category', 'UCS 分类', 'ucs', 'values', true, 150, false],
  ['ucsSubcategory', 'UCS Subcategory', 'UCS 子分类', 'ucs', 'values', true, 160, false],
  ['ucsFxname', 'UCS FX Name', 'UCS 音效名称', 'ucs', 'text', true, 180, false],
  ['ucsCreatorid', 'UCS Creator ID', 'UCS 创作者 ID', 'ucs', 'text', true, 150, false],
  ['ucsSourceid', 'UCS Source ID', 'UCS 来源 ID', 'ucs', 'text', true, 150, false],
  ['ucsUsercategory', 'UCS User Category', 'UCS 用户分类', 'ucs', 'values', true, 170, false],
  ['ucsVendorcategory', 'UCS Vendor Category', 'UCS 供应商分类', 'ucs', 'values', true, 180, false],
  ['ucsUserdata', 'UCS User Data', 'UCS 用户数据', 'ucs', 'text', true, 220, false],
];

export const soundColumns: readonly SoundColumn[] = rows.map(([id, label, zh, group, filterKind, sortable, width, defaultVisible]) => ({
  id,
  label,
  zh,
  group,
  filterKind,
  sortable,
  width,
  defaultVisible,
}));

export const soundColumnGroups: ReadonlyArray<{ id: SoundColumnGroupId; label: string; zh: string }> = [
  { id: 'files', label: 'File & Audio', zh: '文件与音频' },
  { id: 'metadata', label: 'Metadata', zh: '元数据' },
  { id: 'ai', label: 'AI', zh: 'AI' },
  { id: 'ucs', label: 'UCS', zh: 'UCS' },
];

export const soundColumnsById: ReadonlyMap<string, SoundColumn> = new Map(soundColumns.map((column) => [column.id, column]));
export const soundColumnIds: readonly string[] = soundColumns.map((column) => column.id);
export const defaultVisibleSoundColumns: readonly string[] = soundColumns.filter((column) => column.defaultVisible).map((column) => column.id);
export const isSoundColumnId = (id: unknown): id is string => typeof id === 'string' && soundColumnsById.has(id);
