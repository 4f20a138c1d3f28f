// Imports into REAPER: the direct import of one build, the chain import through the dialog, and
// the pending import kept in local storage until its outcome is known.
import { useCallback, useEffect, useRef, useState } from 'react';
import { importTexts, afterImportAnswer, afterImportFailure, type ImportAftermath, type ToastMessage } from './importOutcome';
import type { UiLanguage } from './pluginCategories';
import { fetchPluginImportTarget, importPlugins } from './pluginsApi';
import { readPendingImport, writePendingImport } from './pluginStorage';
import type { PendingPluginImport, PluginImportResult, PluginImportTarget, PluginLibrary } from './pluginTypes';

/** A double-click this soon after a pointer drag ended is not an import. */
export const importAfterDragGuardMs = 400;

export interface ImportDialogState {
  open: boolean;
  target: PluginImportTarget | null;
  error: string | null;
  result: PluginImportResult | null;
}

const closedDialog: ImportDialogState = { open: false, target: null, error: null, result: null };
const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface ImportDeps {
  lang: UiLanguage;
  library: PluginLibrary | null;
  chain: string[];
  reload: () => Promise<PluginLibrary | null>;
  showToast: (toast: ToastMessage) => void;
  addRecent: (ids: string[]) => void;
  lastDragEndAt: () => number;
}

export function usePluginImports(deps: ImportDeps) {
  const [pending, setPendingState] = useState<PendingPluginImport | null>(() => readPendingImport());
  const [busy, setBusy] = useState(false);
  const [preparing, setPreparing] = useState(false);
  const [dialog, setDialog] = useState<ImportDialogState>(closedDialog);
  const running = useRef(false);
  const mounted = useRef(true);
  const latest = useRef(deps);
  latest.current = deps;
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const setPending = useCallback((next: PendingPluginImport | null) => {
    setPendingState(next);
    writePendingImport(next);
  }, []);

  const apply = useCallback(
    (aftermath: ImportAftermath) => {
      setPending(aftermath.pending);
      if (aftermath.inserted.length > 0) latest.current.addRecent(aftermath.inserted);
      if (aftermath.toast) latest.current.showToast(aftermath.toast);
      setDialog((current) => ({
        open: current.open || aftermath.openDialog,
        target: aftermath.clearTarget ? null : current.target,
        error: aftermath.dialogError,
        result: aftermath.result,
      }));
    },
    [setPending],
  );

  const send = useCallback(
    async (request: PendingPluginImport, withToasts: boolean) => {
      if (running.current) return;
      running.current = true;
      setPending(request);
      setBusy(true);
      setDialog((current) => ({ ...current, error: null }));
      const { lang } = latest.current;
      try {
        const result = await importPlugins(request.id, request.target, request.ids);
        if (mounted.current) apply(afterImportAnswer(request, result, withToasts, lang));
      } catch (error) {
        if (mounted.current) apply(afterImportFailure(request, error, withToasts, lang));
      } finally {
        running.current = false;
        if (mounted.current) setBusy(false);
      }
    },
    [apply, setPending],
  );

  const openChainImport = useCallback(async () => {
    if (running.current) return;
    const { chain, library, lang } = latest.current;
    setDialog({ open: true, target: null, error: null, result: null });
    if (pending) {
      setDialog({ open: true, target: pending.target, error: importTexts.unconfirmed[lang], result: null });
      return;
    }
    const known = new Set(library?.plugins.map((record) => record.id) ?? []);
    if (chain.some((id) => !known.has(id))) {
      setDialog({ open: true, target: null, error: importTexts.unavailableInChain[lang], result: null });
      return;
    }
    try {
      const target = await fetchPluginImportTarget(chain);
      if (mounted.current) setDialog((current) => ({ ...current, target }));
    } catch (error) {
      if (mounted.current) setDialog((current) => ({ ...current, error: messageOf(error) }));
    }
  }, [pending]);

  const confirmDialog = useCallback(() => {
    if (pending) {
      void send(pending, false);
      return;
    }
    if (!dialog.target) return;
    void send({ id: crypto.randomUUID(), target: dialog.target, ids: [...latest.current.chain] }, false);
  }, [dialog.target, pending, send]);

  const importOne = useCallback(
    async (id: string) => {
      if (running.current || busy || preparing || dialog.open) return;
      if (Date.now() - latest.current.lastDragEndAt() < importAfterDragGuardMs) return;
      if (pending) {
        void openChainImport();
        return;
      }
      const { lang } = latest.current;
      setPreparing(true);
      try {
        let library = latest.current.library;
        if (!library?.bridgeReady) library = await latest.current.reload();
        if (!library?.bridgeReady) {
          latest.current.showToast({ kind: 'warning', text: importTexts.bridgeDown[lang] });
          return;
        }
        let target: PluginImportTarget;
        try {
          target = await fetchPluginImportTarget([id]);
        } catch (error) {
          latest.current.showToast({ kind: 'error', text: importTexts.bridgeOrTarget(lang, messageOf(error)) });
          return;
        }
        setDialog((current) => ({ ...current, target }));
        await send({ id: crypto.randomUUID(), target, ids: [id] }, true);
      } finally {
        if (mounted.current) setPreparing(false);
      }
    },
    [busy, dialog.open, openChainImport, pending, preparing, send],
  );

  const closeDialog = useCallback(() => {
    if (running.current) return;
    setDialog(closedDialog);
  }, []);

  return { pending, busy, preparing, dialog, importOne, openChainImport, confirmDialog, closeDialog };
}
