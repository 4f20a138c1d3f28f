// The inspector beside the result table: the selected sound's metadata fields (read-only) with
// the "SAVE IN WAVE" switch, and the UCS and Images tabs, which their own views fill.
import { useEffect, useState, type ReactNode } from 'react';
import { soundSortValue } from './soundCellContent';
import type { SoundRow } from './soundRow';
import './MetadataInspector.css';

export type InspectorTab = 'meta' | 'ucs' | 'images';
export const isInspectorTab = (value: unknown): value is InspectorTab => value === 'meta' || value === 'ucs' || value === 'images';

export const metadataInspectorFields: ReadonlyArray<{ label: string; column: string; large?: boolean }> = [
  { label: 'File Name', column: 'name' },
  { label: 'Description', column: 'description', large: true },
  { label: 'Originator', column: 'originator' },
  { label: 'Reference', column: 'reference' },
  { label: 'Note', column: 'note', large: true },
  { label: 'Project', column: 'project' },
  { label: 'Tape', column: 'tape' },
  { label: 'Scene', column: 'scene' },
  { label: 'Take', column: 'take' },
  { label: 'Category', column: 'category' },
  { label: 'SubCategory', column: 'subcategory' },
  { label: 'Audio Tags', column: 'tags', large: true },
  { label: 'Library', column: 'library' },
  { label: 'Duration', column: 'duration' },
  { label: 'Sample Rate', column: 'sampleRate' },
  { label: 'Channels', column: 'channels' },
  { label: 'Bit Depth', column: 'bitDepth' },
  { label: 'Orig. Date', column: 'origDate' },
  { label: 'Path', column: 'path', large: true },
];

/** The text of a field: the sort value of its column (the title for File Name), trimmed, else "—". */
export function metadataFieldValue(sound: SoundRow | null, column: string, title: string): string {
  const value = column === 'name' ? title : sound ? soundSortValue(sound, column) : '';
  return value.trim() || '—';
}

export interface MetadataInspectorProps {
  title: string;
  sound: SoundRow | null;
  tab: InspectorTab;
  onTabChange: (tab: InspectorTab) => void;
  savedInWave: boolean;
  saveDisabled: boolean;
  saving: boolean;
  onSave: (saveInWave: boolean) => void;
  /** The UCS browser, built by its own view. */
  ucs?: ReactNode;
  /** The artwork gallery; without it there is no Images tab. */
  artwork?: ReactNode;
  /** The large artwork above the Metadata tab. */
  artworkPreview?: ReactNode;
}

const tabLabels: Record<InspectorTab, string> = { meta: 'Metadata', ucs: 'UCS', images: 'Images' };

export function MetadataInspector(props: MetadataInspectorProps) {
  const [saveInWave, setSaveInWave] = useState(props.savedInWave);
  useEffect(() => setSaveInWave(props.savedInWave), [props.savedInWave, props.sound?.id]);
  const tabs: InspectorTab[] = props.artwork ? ['meta', 'ucs', 'images'] : ['meta', 'ucs'];
  const controlsDisabled = props.saveDisabled || props.saving;
  return (
    <aside className="sound-inspector" aria-label="Metadata inspector">
      {props.tab === 'meta' ? props.artworkPreview : null}
      <div className="sound-inspector-tabs" role="tablist">
        {tabs.map((tab) => (
          <button key={tab} type="button" role="tab" aria-selected={props.tab === tab} className={props.tab === tab ? 'active' : undefined} onClick={() => props.onTabChange(tab)}>
            {tabLabels[tab]}
          </button>
        ))}
      </div>
      {props.tab === 'ucs' ? <div className="sound-inspector-panel">{props.ucs}</div> : null}
      {props.tab === 'images' ? <div className="sound-inspector-panel">{props.artwork}</div> : null}
      {props.tab === 'meta' ? (
        <div className="sound-inspector-panel">
          <dl className="sound-inspector-fields">
            {metadataInspectorFields.map((field) => (
              <div key={field.column} className={field.large ? 'sound-inspector-field large' : 'sound-inspector-field'}>
                <dt>{field.label}</dt>
                <dd>{metadataFieldValue(props.sound, field.column, props.title)}</dd>
              </div>
            ))}
          </dl>
          <div className="sound-inspector-save">
            <span className="sound-inspector-save-label">SAVE IN WAVE</span>
            <button
              type="button"
              role="switch"
              aria-label="Save in WAVE"
              aria-checked={saveInWave}
              className={saveInWave ? 'ds-switch on' : 'ds-switch'}
              disabled={controlsDisabled}
              onClick={() => setSaveInWave(!saveInWave)}
            />
            <button type="button" className="sound-inspector-save-button" disabled={controlsDisabled} onClick={() => props.onSave(saveInWave)}>
              {props.saving ? 'Saving...' : 'Save'}
            </button>
          </div>
        </div>
      ) : null}
    </aside>
  );
}
