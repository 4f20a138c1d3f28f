// The UCS category browser of the inspector's UCS tab: a searchable grid of the categories with
// live counts for the library's scope and filters; a category opens its subcategory chips, a chip
// opens a search for that subcategory, and the open category's title a search for all of it.
import { useMemo, useState, type ReactNode } from 'react';
import { formatCompactCount } from '../../design-shell';
import { useLang } from '../../desktopShell';
import type { UcsCategory } from '../loadUcsTable';
import { useSoundFacets, useUcsCatalog } from '../soundLibrary/soundLibraryQueries';
import type { SoundFilters } from '../soundLibrary/soundLibraryTypes';
import { catalogFromAnswer, facetCounts, filterUcsCatalog, ucsCategorySymbol } from './ucsCatalog';
import { ucsBrowserTexts } from './ucsBrowserTexts';
import { ucsCategoryLabel, ucsSubcategoryLabel } from './ucsLabels';
import { useUcsTable } from './useUcsTable';
import './UcsBrowser.css';

export interface UcsBrowserProps {
  /** The sound-database scope: null for all databases, else the listed ones (maybe none). */
  databaseIds: readonly number[] | null;
  filters: SoundFilters;
  onOpenSubcategory: (category: string, name: string, catid: string) => void;
  onOpenCategory?: (category: string) => void;
}

export function UcsBrowser({ databaseIds, filters, onOpenSubcategory, onOpenCategory }: UcsBrowserProps) {
  const { lang } = useLang();
  const texts = ucsBrowserTexts(lang);
  const [query, setQuery] = useState('');
  const [openName, setOpenName] = useState<string | null>(null);

  const sidecarCatalog = useUcsCatalog();
  const { table, retry: retryTable } = useUcsTable();
  const catalog = useMemo(() => catalogFromAnswer(sidecarCatalog.data) ?? (table.status === 'ready' ? table.catalog : null), [sidecarCatalog.data, table]);

  const counted = databaseIds === null || databaseIds.length > 0;
  const scope = { databaseIds, filters };
  const categoryFacet = useSoundFacets(counted ? 'ucsCategory' : null, scope);
  const catidFacet = useSoundFacets(counted ? 'ucsCatid' : null, { ...scope, limit: 1000 });
  const categoryCounts = useMemo(() => facetCounts(categoryFacet.data), [categoryFacet.data]);
  const catidCounts = useMemo(() => facetCounts(catidFacet.data), [catidFacet.data]);
  const counting = counted && (categoryFacet.isPending || catidFacet.isPending);
  const countsLoaded = !counted || (categoryFacet.isSuccess && catidFacet.isSuccess);

  const shown = useMemo(() => (catalog ? filterUcsCatalog(catalog.categories, query) : []), [catalog, query]);

  if (!catalog) {
    // Unavailable only once neither source can give it: the sidecar's catalog may still come.
    const sidecarLoading = sidecarCatalog.isPending || sidecarCatalog.isFetching;
    if (table.status === 'failed' && !sidecarLoading) {
      return (
        <div className="ucs-browser ucs-browser-state" role="alert">
          <span>{texts.unavailable}</span>
          <button
            type="button"
            onClick={() => {
              retryTable();
              void sidecarCatalog.refetch();
            }}
          >
            {texts.retry}
          </button>
        </div>
      );
    }
    return <div className="ucs-browser ucs-browser-state">{texts.loading}</div>;
  }

  const countText = (count: number | undefined) => {
    if (counting) return <span className="ucs-count" aria-label={texts.counting}>…</span>;
    return count !== undefined && count > 0 ? <span className="ucs-count">{formatCompactCount(count)}</span> : null;
  };

  const categoryTooltip = (category: UcsCategory, label: string) => (lang === 'zh' ? `${label} · ${category.name}` : category.explanation || category.name);

  return (
    <div className="ucs-browser">
      <input className="ucs-browser-search" type="search" value={query} placeholder={texts.search} aria-label={texts.search} onChange={(event) => setQuery(event.target.value)} />
      {shown.length === 0 ? (
        <p className="ucs-browser-empty">{texts.noMatch}</p>
      ) : (
        <div className="ucs-category-grid">
          {shown.map((category) => {
            const label = ucsCategoryLabel(category.name, lang);
            const open = openName === category.name;
            return (
              <UcsCategoryCell
                key={category.name}
                category={category}
                label={label}
                open={open}
                tooltip={categoryTooltip(category, label)}
                count={countText(categoryCounts.get(category.name.trim().toLowerCase()))}
                onToggle={() => setOpenName(open ? null : category.name)}
              >
                {open && category.subcategories.length > 0 && (
                  <div className="ucs-subcategories" role="group" aria-label={label}>
                    <div className="ucs-subcategories-header">
                      {onOpenCategory ? (
                        <button type="button" className="ucs-subcategories-open" aria-label={texts.openCategory(label)} onClick={() => onOpenCategory(category.name)}>
                          <strong>{label}</strong> →
                        </button>
                      ) : (
                        <strong>{label}</strong>
                      )}
                      <span>{texts.subcategories(category.subcategories.length)}</span>
                    </div>
                    <div className="ucs-subcategory-chips">
                      {category.subcategories.map((sub) => {
                        const subLabel = ucsSubcategoryLabel(category.name, sub.name, lang);
                        const count = counted ? catidCounts.get(sub.catid.trim().toLowerCase()) ?? 0 : 0;
                        const disabled = countsLoaded && count === 0;
                        const tooltip = disabled ? texts.noSounds : lang === 'zh' ? `${subLabel} · ${sub.name}` : sub.explanation || sub.name;
                        return (
                          <button key={sub.catid || sub.name} type="button" className="ucs-subcategory-chip" disabled={disabled} title={tooltip} onClick={() => onOpenSubcategory(category.name, sub.name, sub.catid)}>
                            <span className="ucs-subcategory-label">{subLabel}</span>
                            <span className="ucs-subcategory-catid">{sub.catid}</span>
                            {countText(counted ? count : undefined)}
                          </button>
                        );
                      })}
                    </div>
                  </div>
                )}
              </UcsCategoryCell>
            );
          })}
        </div>
      )}
    </div>
  );
}

interface UcsCategoryCellProps {
  category: UcsCategory;
  label: string;
  open: boolean;
  tooltip: string;
  count: ReactNode;
  onToggle: () => void;
  children: ReactNode;
}

function UcsCategoryCell({ category, label, open, tooltip, count, onToggle, children }: UcsCategoryCellProps) {
  return (
    <>
      <button type="button" className={open ? 'ucs-category open' : 'ucs-category'} aria-pressed={open} aria-expanded={open} title={tooltip} onClick={onToggle} data-category={category.name}>
        <span className="ucs-category-symbol" aria-hidden="true">
          {ucsCategorySymbol(category.name)}
        </span>
        <span className="ucs-category-label">{label}</span>
        {count}
      </button>
      {children}
    </>
  );
}
