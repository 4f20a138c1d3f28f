// The plug-in browser's header (search, hidden plug-ins, folders, captures) and its toolbar
// (scope tabs, filters, grid and list views).
import type { ReactNode } from 'react';
import { useLang } from '../../desktopShell';
import type { PluginScope } from './pluginFilters';
import { PluginIcon } from './PluginIcons';
import { browserTexts, fill, pick } from './pluginTexts';

const tabScopes = ['all', 'favorites', 'recent'] as const;

export interface PluginBrowserHeaderProps {
  search: string;
  onSearch: (text: string) => void;
  scope: PluginScope;
  onScope: (scope: PluginScope) => void;
  folderControl: ReactNode;
  captureDisabled: boolean;
  onCaptureMissing: () => void;
  staleCount: number;
  staleDisabled: boolean;
  onCaptureStale: () => void;
  filtersOpen: boolean;
  onToggleFilters: () => void;
  view: 'grid' | 'list';
  onView: (view: 'grid' | 'list') => void;
}

export function PluginBrowserHeader(props: PluginBrowserHeaderProps) {
  const { lang } = useLang();
  const { search, onSearch, scope, onScope, view, onView } = props;
  return (
    <>
      <header className="plugin-header">
        <div className="plugin-search-field">
          <input
            className="plugin-search"
            type="search"
            data-workbench-search="true"
            aria-label={pick(lang, browserTexts.searchLabel)}
            placeholder={pick(lang, browserTexts.searchPlaceholder)}
            value={search}
            onChange={(event) => onSearch(event.target.value)}
          />
          {search ? (
            <button type="button" className="plugin-search-clear" aria-label={pick(lang, browserTexts.clearSearch)} onClick={() => onSearch('')}>
              ×
            </button>
          ) : null}
        </div>
        <button
          type="button"
          className="plugin-icon-button"
          aria-label={pick(lang, browserTexts.hiddenLabel)}
          title={pick(lang, browserTexts.hiddenTitle)}
          aria-pressed={scope === 'hidden'}
          onClick={() => onScope(scope === 'hidden' ? 'all' : 'hidden')}
        >
          <PluginIcon name="hidden" />
        </button>
        {props.folderControl}
        <button type="button" className="plugin-capture-missing" title={pick(lang, browserTexts.captureMissingTitle)} disabled={props.captureDisabled} onClick={props.onCaptureMissing}>
          <PluginIcon name="camera" />
          <span>{pick(lang, browserTexts.captureMissingLabel)}</span>
        </button>
        {props.staleCount > 0 ? (
          <button type="button" disabled={props.staleDisabled} onClick={props.onCaptureStale}>
            {fill(pick(lang, browserTexts.updateScreenshots), { count: props.staleCount })}
          </button>
        ) : null}
      </header>
      <div className="plugin-toolbar">
        <div role="tablist" className="plugin-scopes">
          {tabScopes.map((each) => (
            <button key={each} type="button" role="tab" aria-selected={scope === each} onClick={() => onScope(each)}>
              {pick(lang, browserTexts.scopes[each])}
            </button>
          ))}
        </div>
        <button type="button" aria-pressed={props.filtersOpen} onClick={props.onToggleFilters}>
          {pick(lang, browserTexts.filters)}
        </button>
        <div className="plugin-views">
          {(['grid', 'list'] as const).map((each) => (
            <button
              key={each}
              type="button"
              className="plugin-icon-button"
              aria-label={pick(lang, each === 'grid' ? browserTexts.gridView : browserTexts.listView)}
              title={pick(lang, each === 'grid' ? browserTexts.gridView : browserTexts.listView)}
              aria-pressed={view === each}
              onClick={() => onView(each)}
            >
              <PluginIcon name={each} />
            </button>
          ))}
        </div>
      </div>
    </>
  );
}
