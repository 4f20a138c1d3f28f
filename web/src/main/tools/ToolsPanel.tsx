// The tools module: the catalogue of local models with filters and search, installed earlier
// versions, open jobs, and the actions of each. Queries and polling run only while it is shown.
import { useQueryClient } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { Icon } from '../../design-shell/Icon';
import { useLang } from '../../desktopShell';
import type { WorkbenchModuleProps } from '../moduleIds';
import { EarlierVersionCard, OpenJobCard, ToolPackageCard } from './ToolCards';
import { toolsKeys, useRefetchWhenJobsFinish, useRefreshToolCatalog, useToolCatalog, useToolInstallations, useToolJobs } from './toolsQueries';
import { toolsPanelTexts as texts } from './toolsTexts';
import { earlierVersions, filterToolPackages, lastJobFor, otherOpenJobs, toolFilters, type ToolFilter } from './toolsView';
import './ToolsPanel.css';

const filterLabels = { all: texts.filterAll, recommended: texts.filterRecommended, installed: texts.filterInstalled } as const;
const emptyHeadlines = { all: texts.emptyAll, recommended: texts.emptyRecommended, installed: texts.emptyInstalled } as const;
const localModelsSection = 'tools-local-models';

export function ToolsPanel({ active }: WorkbenchModuleProps) {
  const { t, lang } = useLang();
  const queryClient = useQueryClient();
  const [filter, setFilter] = useState<ToolFilter>('all');
  const [search, setSearch] = useState('');

  const catalog = useToolCatalog(active);
  const jobsQuery = useToolJobs(active);
  const installationsQuery = useToolInstallations(active);
  const refresh = useRefreshToolCatalog();
  const jobs = jobsQuery.data?.jobs;
  useRefetchWhenJobsFinish(jobs);

  const packages = useMemo(() => catalog.data?.packages ?? [], [catalog.data]);
  const shown = useMemo(() => filterToolPackages(packages, filter, search), [packages, filter, search]);
  const earlier = useMemo(
    () => earlierVersions(installationsQuery.data?.installations ?? [], packages, filter, search),
    [installationsQuery.data, packages, filter, search],
  );
  const openJobs = useMemo(() => otherOpenJobs(jobs ?? [], packages, earlier), [jobs, packages, earlier]);
  const count = shown.length + earlier.length;
  const failed = catalog.isError || jobsQuery.isError || installationsQuery.isError || refresh.isError;

  const retry = () => {
    refresh.reset();
    void queryClient.invalidateQueries({ queryKey: toolsKeys.all });
  };

  let body;
  if (catalog.data === undefined && catalog.isError) {
    body = <p className="tools-placeholder">{texts.unavailable[lang]}</p>;
  } else if (catalog.data === undefined) {
    body = <p className="tools-placeholder">{texts.loading[lang]}</p>;
  } else if (shown.length === 0 && earlier.length === 0) {
    body = (
      <div className="tools-empty">
        <Icon name="tools" />
        <h2>{emptyHeadlines[filter][lang]}</h2>
        <p>{texts.emptyHint[lang]}</p>
      </div>
    );
  } else {
    body = (
      <div className="tools-grid">
        {shown.map((item) => (
          <ToolPackageCard key={`${item.packageId}\u0000${item.version}`} item={item} job={lastJobFor(jobs ?? [], item)} />
        ))}
      </div>
    );
  }

  return (
    <div className="ds-module-page tools-page inspector-hidden">
      <div className="ds-center-panel tools-panel">
        <header className="tools-header">
          <div className="tools-heading">
            <h1>{t('tools')}</h1>
            <p className="tools-subtitle">{texts.subtitle[lang]}</p>
          </div>
          <label className="tools-search">
            <Icon name="search" />
            <input type="search" aria-label={texts.searchLabel[lang]} placeholder={texts.searchPlaceholder[lang]} value={search} onChange={(event) => setSearch(event.target.value)} />
          </label>
        </header>
        <nav className="tools-tabs" aria-label={texts.categoriesLabel[lang]}>
          <a href={`#${localModelsSection}`} className="tools-tab current" aria-current="page">
            {texts.localModels[lang]}
          </a>
        </nav>
        <div className="tools-toolbar">
          <div className="tools-filters" role="group" aria-label={texts.filterLabel[lang]}>
            {toolFilters.map((name) => (
              <button key={name} type="button" className={name === filter ? 'tools-filter pressed' : 'tools-filter'} aria-pressed={name === filter} onClick={() => setFilter(name)}>
                {filterLabels[name][lang]}
              </button>
            ))}
          </div>
          <span className="tools-count">
            {count}
            {texts.countSuffix[lang]}
          </span>
          {catalog.data?.refreshAvailable ? (
            <button type="button" className="tools-button" disabled={refresh.isPending} onClick={() => refresh.mutate()}>
              {texts.refresh[lang]}
            </button>
          ) : null}
        </div>
        <section className="tools-scroll" id={localModelsSection} aria-label={texts.localModels[lang]}>
          {failed ? (
            <div className="tools-alert" role="alert">
              <span>{texts.loadFailed[lang]}</span>
              <button type="button" className="tools-button" onClick={retry}>
                {texts.retry[lang]}
              </button>
            </div>
          ) : null}
          {body}
          {earlier.length > 0 ? (
            <div className="tools-grid">
              {earlier.map((installation) => (
                <EarlierVersionCard key={installation.installationId} installation={installation} job={lastJobFor(jobs ?? [], installation)} />
              ))}
            </div>
          ) : null}
          {openJobs.length > 0 ? (
            <div className="tools-grid">
              {openJobs.map((job) => (
                <OpenJobCard key={job.jobId} job={job} />
              ))}
            </div>
          ) : null}
          {catalog.data !== undefined ? <p className="tools-footnote">{texts.footnote[lang]}</p> : null}
        </section>
      </div>
    </div>
  );
}
