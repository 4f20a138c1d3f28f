// The processing-step card of one turn: a header that opens and closes it, and each step with its
// status, detail and facts. While the turn is live, steps enter one after another and their
// details type themselves out.
import type { CSSProperties } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { TimelineStep } from '../chatTypes';
import { TypewriterText } from '../parts/TypewriterText';
import { maxStepFacts, stepDetail, stepEntryDelayMs, stepStatusKind, stepStatusText, stepTitle } from './stepLabels';

export interface ThinkingCardProps {
  steps: readonly TimelineStep[];
  lang: Lang;
  live: boolean;
  open: boolean;
  onToggle: () => void;
}

const header = {
  en: { working: 'Working on the request', live: 'LIVE', done: 'Processing steps', steps: 'steps', details: 'View details' },
  zh: { working: '正在处理请求', live: '进行中', done: '处理过程', steps: '步', details: '查看具体内容' },
};

export function ThinkingCard({ steps, lang, live, open, onToggle }: ThinkingCardProps) {
  const t = header[lang];
  const running = steps.some((step) => step.status === 'running');
  return (
    <section className="chat-thinking" data-live={live ? 'true' : 'false'}>
      <button type="button" className="chat-thinking-header" aria-expanded={open} onClick={onToggle}>
        <span>{running ? t.working : t.done}</span>
        <span className="chat-thinking-meta">{running ? t.live : `${steps.length} ${t.steps}`}</span>
      </button>
      {open && (
        <ol className="chat-thinking-steps">
          {steps.map((step, position) => {
            const kind = stepStatusKind(step.status);
            const shownAs = kind === 'cancelled' || kind === 'needsInput' ? 'completed' : kind;
            const animated = live && kind !== 'failed';
            const style = animated ? ({ animationDelay: `${stepEntryDelayMs(position)}ms` } as CSSProperties) : undefined;
            const detail = stepDetail(step, lang);
            const facts = (step.facts ?? []).slice(0, maxStepFacts);
            return (
              <li key={step.id ?? step.stepId ?? position} className="chat-step" data-status={shownAs} data-entering={animated ? 'true' : undefined} style={style}>
                <span className="chat-step-dot" aria-hidden="true" />
                <span className="chat-step-title" data-chat-copyable="">
                  {stepTitle(step, lang)}
                </span>
                <span className="chat-step-status">{stepStatusText(step.status, lang)}</span>
                {detail !== '' && (
                  <div className="chat-step-detail" data-chat-copyable="">
                    <span aria-hidden="true">└ </span>
                    <TypewriterText text={detail} animate={live && kind !== 'failed' && kind !== 'cancelled' && kind !== 'needsInput'} />
                  </div>
                )}
                {facts.length > 0 && (
                  <details className="chat-step-facts" open={kind === 'running' || kind === 'failed'}>
                    <summary>{t.details}</summary>
                    <ul>
                      {facts.map((fact, index) => (
                        <li key={index} data-chat-copyable="">
                          {fact}
                        </li>
                      ))}
                    </ul>
                  </details>
                )}
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
