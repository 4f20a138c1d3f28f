// The tray menu: pinned and recent items, the fixed actions and the update status. Every choice
// goes to the host's tray action command; the page reports its height so the host can place it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { trayMenuAction, useLang } from '../desktopShell';
import { recordTrayRecent, useUpdateStatus, type TrayMenuItem } from '../trayMenuData';
import { TrayItemRow } from './TrayItemRow';
import { TrayRecentSection } from './TrayRecentSection';
import { trayRowKeys } from './trayRowKeys';
import { trayTexts } from './trayTexts';
import { TrayUpdateSection } from './TrayUpdateSection';
import { useEscapeHidesWindow } from './useEscapeHidesWindow';
import { useTrayHeightReports } from './useTrayHeightReports';
import { useTrayLists } from './useTrayLists';
import { useTrayMenuEvents } from './useTrayMenuEvents';

export function TrayMenuWindow() {
  const { lang, t } = useLang();
  const lists = useTrayLists();
  const updateStatus = useUpdateStatus();
  const [expanded, setExpanded] = useState(false);
  const [actionFailed, setActionFailed] = useState(false);
  const [openCount, setOpenCount] = useState(0);
  const [visible, setVisible] = useState(false);
  const menuRef = useRef<HTMLElement>(null);
  const { load } = lists;

  const loadTrayLists = useCallback(() => {
    setExpanded(false);
    setActionFailed(false);
    void load();
  }, [load]);

  const hide = useCallback(() => {
    setVisible(false);
    setExpanded(false);
  }, []);

  useEffect(() => loadTrayLists(), [loadTrayLists]);

  const listenersReady = useTrayMenuEvents(() => {
    setVisible(true);
    setOpenCount((count) => count + 1);
    loadTrayLists();
  }, hide);

  useTrayHeightReports(
    menuRef,
    listenersReady && !lists.loading,
    [lists.pinned, lists.recent, lists.loadFailed, actionFailed, expanded, openCount, updateStatus],
    () => lists.setLoadFailed(true),
  );

  useEscapeHidesWindow(hide);

  const runTrayAction = async (action: string, item?: TrayMenuItem) => {
    try {
      await trayMenuAction(action, item?.id ?? null, item?.label ?? null);
    } catch {
      setActionFailed(true);
      return;
    }
    hide();
    if (item) recordTrayRecent(item.kind, item.id);
  };
  const chooseItem = (item: TrayMenuItem) => void runTrayAction(item.kind, item);
  const pinnedKeys = trayRowKeys(lists.pinned);
  const recentKeys = trayRowKeys(lists.recent);

  return (
    <nav ref={menuRef} key={openCount} className={visible ? 'tray-menu tray-visible' : 'tray-menu'} aria-label={trayTexts.menuName[lang]}>
      {expanded ? (
        <section className="tray-section tray-expanded">
          <button type="button" className="tray-row tray-back" onClick={() => setExpanded(false)}>
            <span>‹ {trayTexts.recent[lang]}</span>
          </button>
          <div className="tray-list">
            {lists.recent.map((item, index) => (
              <TrayItemRow key={recentKeys[index]} item={item} onChoose={chooseItem} />
            ))}
          </div>
        </section>
      ) : (
        <>
          <section className="tray-section">
            <h2>{t('pinned')}</h2>
            <div className="tray-pinned-list">
              {lists.pinned.map((item, index) => (
                <TrayItemRow key={pinnedKeys[index]} item={item} onChoose={chooseItem} />
              ))}
            </div>
            {!lists.loading && lists.pinned.length === 0 && <p className="tray-empty">{trayTexts.nothingPinned[lang]}</p>}
          </section>
          <TrayRecentSection
            recent={lists.recent}
            loading={lists.loading}
            loadFailed={lists.loadFailed}
            onChoose={chooseItem}
            onRetry={loadTrayLists}
            onMore={() => setExpanded(true)}
          />
          <section className="tray-section tray-actions">
            <button type="button" className="tray-row" onClick={() => void runTrayAction('new-chat')}>
              <span>{t('newChat')}</span>
            </button>
            <button type="button" className="tray-row" onClick={() => void runTrayAction('plugins')}>
              <span>{trayTexts.openPlugins[lang]}</span>
            </button>
          </section>
          <TrayUpdateSection status={updateStatus} runAction={(action) => void runTrayAction(action)} />
          <section className="tray-section tray-actions">
            <button type="button" className="tray-row" onClick={() => void runTrayAction('feedback')}>
              <span>{t('feedbackOpen')}</span>
            </button>
            <button type="button" className="tray-row" onClick={() => void runTrayAction('exit')}>
              <span>{trayTexts.exit[lang]}</span>
            </button>
            {actionFailed && (
              <p className="tray-empty" role="alert">
                {trayTexts.actionFailed[lang]}
              </p>
            )}
          </section>
        </>
      )}
    </nav>
  );
}
