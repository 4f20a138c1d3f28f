import type { ReactNode } from 'react';

export type ToastKind = 'success' | 'warning' | 'error' | 'info' | (string & {});

function ToastGlyph({ kind }: { kind: ToastKind }) {
  switch (kind) {
    case 'success':
      return <path d="m5 12.5 4.5 4.5L19 7" />;
    case 'warning':
      return (
        <>
          <path d="M12 3.5 21.5 20h-19z" />
          <path d="M12 10v4.5M12 17.2v.3" />
        </>
      );
    case 'error':
      return (
        <>
          <circle cx="12" cy="12" r="9" />
          <path d="m9 9 6 6M15 9l-6 6" />
        </>
      );
    default:
      return (
        <>
          <circle cx="12" cy="12" r="9" />
          <path d="M12 11v6M12 7.5v.3" />
        </>
      );
  }
}

/** A toast line; it has no timer, its owner decides how long it shows. */
export function Toast({ children, kind = 'success' }: { children: ReactNode; kind?: ToastKind }) {
  const shownKind = ['success', 'warning', 'error'].includes(kind) ? kind : 'info';
  return (
    <div className="ds-toast" role="status" data-kind={kind}>
      <svg viewBox="0 0 24 24" aria-hidden="true" data-glyph={shownKind}>
        <ToastGlyph kind={shownKind} />
      </svg>
      <span>{children}</span>
    </div>
  );
}
