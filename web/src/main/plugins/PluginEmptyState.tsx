// What the results area says when nothing is shown: loading, no hidden plug-ins, nothing
// matching, or an empty catalogue with its scan button.
import { useLang } from '../../desktopShell';
import { browserTexts, pick } from './pluginTexts';

export type EmptyReason = 'loading' | 'noHidden' | 'noMatch' | 'empty';

export function emptyReason({ resultCount, loading, loaded, hiddenScopeEmpty, catalogueEmpty }: { resultCount: number; loading: boolean; loaded: boolean; hiddenScopeEmpty: boolean; catalogueEmpty: boolean }): EmptyReason | null {
  if (resultCount > 0 || (loading && !loaded)) return null;
  if (loading) return 'loading';
  if (hiddenScopeEmpty) return 'noHidden';
  return catalogueEmpty ? 'empty' : 'noMatch';
}

export function PluginEmptyState({ reason, loading, onScan }: { reason: EmptyReason; loading: boolean; onScan: () => void }) {
  const { lang } = useLang();
  return (
    <div className="plugin-empty">
      {reason === 'loading' ? <h3>{pick(lang, browserTexts.loading)}</h3> : null}
      {reason === 'noHidden' ? (
        <>
          <h3>{pick(lang, browserTexts.noHidden)}</h3>
          <p>{pick(lang, browserTexts.noHiddenHint)}</p>
        </>
      ) : null}
      {reason === 'noMatch' ? (
        <>
          <h3>{pick(lang, browserTexts.noMatch)}</h3>
          <p>{pick(lang, browserTexts.noMatchHint)}</p>
        </>
      ) : null}
      {reason === 'empty' ? (
        <>
          <h3>{pick(lang, browserTexts.emptyTitle)}</h3>
          <p>{pick(lang, browserTexts.emptyHint)}</p>
          <button type="button" disabled={loading} onClick={onScan}>
            {pick(lang, browserTexts.scan)}
          </button>
        </>
      ) : null}
    </div>
  );
}
