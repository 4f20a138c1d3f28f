// The status rows of the result table: background smart searches of other tabs, the notices of
// those that finished, and the active tab's own progress, cancel, unavailable and retry rows.
import { ElapsedSeconds } from './ElapsedSeconds';
import { smartSearchStepTexts, smartSearchTexts, smartSearchUnavailableText, type SmartSearchLang, type SmartSearchState } from './smartSearchState';
import type { SmartSearchFlight } from './SmartSearchFlightWatcher';
import type { SoundTab } from './soundTabs';
import type { SmartSearchNotice } from './useSoundTabs';
import './SmartSearchStatusRows.css';

export interface SmartSearchStatusRowsProps {
  lang: SmartSearchLang;
  span: number;
  tabs: readonly SoundTab[];
  activeTabId: number;
  flights: readonly SmartSearchFlight[];
  notices: readonly SmartSearchNotice[];
  state: SmartSearchState;
  loading: boolean;
  tabSwitching: boolean;
  effectiveQuery: string;
  /** The active search's pending steps: undefined before any answer or while debouncing. */
  activePendingSteps: string[] | undefined;
  activeStartedAt: number | null;
  onOpenTab: (tabId: number) => void;
  onCancel: () => void;
  onRetry: () => void;
}

const Spinner = () => <span className="sound-spinner" aria-hidden="true" />;

export function SmartSearchStatusRows(props: SmartSearchStatusRowsProps) {
  const { lang, span } = props;
  const text = (entry: { en: string; zh: string }) => entry[lang];
  const tabName = (tabId: number) => props.tabs.find((tab) => tab.id === tabId)?.name ?? '';
  const rows = [];

  for (const flight of props.flights) {
    if (flight.tabId === props.activeTabId || !props.tabs.some((tab) => tab.id === flight.tabId)) continue;
    rows.push(
      <tr key={`flight-${flight.tabId}`} className="sound-background-status" title={flight.filters.q ?? ''}>
        <td colSpan={span}>
          <button type="button" className="sound-status-link" onClick={() => props.onOpenTab(flight.tabId)}>
            <Spinner />
            <strong>{text(smartSearchTexts.title)}</strong>
            <span className="sound-status-tab">{tabName(flight.tabId)}</span>
            <span className="sound-status-steps">{smartSearchStepTexts(flight.pendingSteps, lang).join(' · ')}</span>
            <span className="sound-status-seconds">
              <ElapsedSeconds since={flight.startedAt} />
              {text(smartSearchTexts.seconds)}
            </span>
            <span className="sound-status-action">{text(smartSearchTexts.view)}</span>
          </button>
        </td>
      </tr>,
    );
  }

  for (const notice of props.notices) {
    if (!props.tabs.some((tab) => tab.id === notice.tabId)) continue;
    rows.push(
      <tr key={`notice-${notice.tabId}`} className="sound-background-status notice" data-succeeded={notice.succeeded}>
        <td colSpan={span}>
          <button type="button" className="sound-status-link" onClick={() => props.onOpenTab(notice.tabId)}>
            <span className="sound-status-mark">{notice.succeeded ? '✓' : '!'}</span>
            <strong>{text(notice.succeeded ? smartSearchTexts.complete : smartSearchTexts.failed)}</strong>
            <span className="sound-status-query">Search: {notice.query}</span>
            <span className="sound-status-action">{text(notice.succeeded ? smartSearchTexts.viewResults : smartSearchTexts.openSearch)}</span>
          </button>
        </td>
      </tr>,
    );
  }

  if ((props.state === 'searching' || props.loading) && !props.tabSwitching) {
    rows.push(
      <tr key="active" className="sound-smart-search-status" title={props.effectiveQuery}>
        <td colSpan={span}>
          <div className="sound-status-line">
            <Spinner />
            <strong>{text(smartSearchTexts.title)}</strong>
            <span className="sound-status-steps">{smartSearchStepTexts(props.activePendingSteps, lang).join(' · ')}</span>
            <span className="sound-status-seconds">
              <ElapsedSeconds since={props.activeStartedAt} />
              {text(smartSearchTexts.seconds)}
            </span>
            <button type="button" className="sound-status-button" onClick={props.onCancel}>
              {text(smartSearchTexts.cancel)}
            </button>
          </div>
        </td>
      </tr>,
    );
  } else if (props.state === 'cancelled') {
    rows.push(
      <tr key="cancelled" className="sound-smart-search-status cancelled">
        <td colSpan={span}>
          <div className="sound-status-line">{text(smartSearchTexts.cancelled)}</div>
        </td>
      </tr>,
    );
  } else if (props.state === 'unavailable') {
    rows.push(
      <tr key="unavailable" className="sound-smart-search-status unavailable">
        <td colSpan={span}>
          <div className="sound-status-line">
            <span>{smartSearchUnavailableText(props.effectiveQuery, lang)}</span>
            <button type="button" className="sound-status-button" onClick={props.onRetry}>
              {text(smartSearchTexts.retry)}
            </button>
          </div>
        </td>
      </tr>,
    );
  }
  return <>{rows}</>;
}
