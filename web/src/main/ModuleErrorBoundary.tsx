// A module's own error boundary: a render error inside one module shows that module's error in its
// place, while the rest of the window (the chrome and the other modules) keeps working. "Try again"
// renders the module anew.
import { Component, type ReactNode } from 'react';
import { useLang } from '../desktopShell';
import type { ModuleId } from './moduleIds';
import './ModuleErrorBoundary.css';

const texts = {
  title: { en: 'This module stopped because of an error.', zh: '此模块因错误而停止。' },
  retry: { en: 'Try again', zh: '重试' },
} as const;

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

function ModuleFailure({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const { lang } = useLang();
  return (
    <div className="ds-module-failure" role="alert">
      <p className="ds-module-failure-title">{texts.title[lang]}</p>
      <p className="ds-module-failure-detail">{errorText(error)}</p>
      <button type="button" onClick={onRetry}>
        {texts.retry[lang]}
      </button>
    </div>
  );
}

interface ModuleErrorBoundaryProps {
  module: ModuleId;
  children: ReactNode;
}

// React itself reports the caught error on the console.

export class ModuleErrorBoundary extends Component<ModuleErrorBoundaryProps, { failure: { error: unknown } | null }> {
  override state: { failure: { error: unknown } | null } = { failure: null };

  static getDerivedStateFromError(error: unknown) {
    return { failure: { error } };
  }

  private retry = () => this.setState({ failure: null });

  override render() {
    const { failure } = this.state;
    return failure ? <ModuleFailure error={failure.error} onRetry={this.retry} /> : this.props.children;
  }
}
