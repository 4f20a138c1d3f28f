// One collapsible section per facet, with a toggle button per value.
import { forwardRef } from 'react';
import { useLang } from '../../desktopShell';
import { facetTitles, type FacetKey } from './pluginCategories';
import type { FacetValueView } from './pluginFilters';
import { fill, pick } from './pluginTexts';

export interface PluginFilterPanelProps {
  sections: Array<{ key: FacetKey; values: FacetValueView[] }>;
  groupedChipIds: ReadonlySet<string>;
  onChoose: (key: FacetKey, value: string) => void;
}

export const PluginFilterPanel = forwardRef<HTMLDivElement, PluginFilterPanelProps>(function PluginFilterPanel({ sections, groupedChipIds, onChoose }, ref) {
  const { lang } = useLang();
  return (
    <div ref={ref} className="plugin-filter-panel">
      {sections.map(({ key, values }) => (
        <details key={key} open className="plugin-facet">
          <summary>
            {pick(lang, facetTitles[key])} <span>{values.filter((value) => value.enabled).length || ''}</span>
          </summary>
          <div className="plugin-facet-values">
            {values.map((value) => (
              <button
                key={value.value}
                type="button"
                aria-pressed={value.enabled}
                title={fill('{label} · {count}', { label: value.label, count: value.count })}
                disabled={value.count === 0 && !value.enabled && !groupedChipIds.has(JSON.stringify([key, value.value]))}
                onClick={() => onChoose(key, value.value)}
              >
                {value.label}
              </button>
            ))}
          </div>
        </details>
      ))}
    </div>
  );
});
