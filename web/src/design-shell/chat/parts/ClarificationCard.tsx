// The question the assistant asks before it goes on: a modal choice among a few options, or
// cancelling the request. The answer continues the original request; no new message is sent.
import { useEffect, useId, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatClarification } from '../chatTypes';
import { normalized } from '../jsonReaders';
import { useModalDialog } from '../../modalDialogs';
import { cycleFocus, dialogHost, holdWorkbench } from './modalFocus';
import './ClarificationCard.css';

/** The remembered choice of a cancel. */
export const clarificationCancelChoice = '__cancel__';

const texts = {
  en: {
    noResultTitle: 'Choose the next search approach',
    title: 'One choice is needed',
    original: 'Your original request',
    continuing: 'Continuing…',
    footer: 'Your choice continues the original request without sending another message.',
    cancel: 'Cancel this request',
  },
  zh: {
    noResultTitle: '选择下一步检索方式',
    title: '还需要一个选择',
    original: '你的原始请求',
    continuing: '正在继续…',
    footer: '选择后会继续处理原请求，不会发送一条新的消息。',
    cancel: '取消本次请求',
  },
} as const;

export interface ClarificationCardProps {
  clarification: ChatClarification;
  lang: Lang;
  busy: boolean;
  onSelect: (optionId: string) => void;
  onCancel: () => void;
}

const isNoResult = (clarification: ChatClarification): boolean =>
  normalized(clarification.reason).includes('no_result') || normalized(clarification.type).includes('no_result');

export function ClarificationCard({ clarification, lang, busy, onSelect, onCancel }: ClarificationCardProps) {
  const t = texts[lang];
  const titleId = useId();
  const questionId = useId();
  const dialog = useRef<HTMLElement>(null);
  // The chat's commands stay still behind the question; its own key listener handles Escape.
  useModalDialog();
  const [chosen, setChosen] = useState<string | null>(null);
  // The choice as of now, for a second click that arrives before the next render.
  const chosenNow = useRef<string | null>(null);
  const choose = (choice: string | null) => {
    chosenNow.current = choice;
    setChosen(choice);
  };

  // A new clarification: fresh choice, the workbench held, the first option focused.
  useEffect(() => {
    choose(null);
    const release = holdWorkbench();
    const frame = requestAnimationFrame(() => {
      dialog.current?.querySelector<HTMLButtonElement>('[role="radio"]:not(:disabled)')?.focus();
    });
    return () => {
      cancelAnimationFrame(frame);
      release();
    };
  }, [clarification.id]);

  // An answer that ended (busy back to false) frees the choice again.
  const wasBusy = useRef(busy);
  useEffect(() => {
    if (wasBusy.current && !busy) choose(null);
    wasBusy.current = busy;
  }, [busy]);

  const select = (optionId: string) => {
    if (chosenNow.current !== null || busy) return;
    choose(optionId);
    onSelect(optionId);
  };
  const cancel = () => {
    if (chosenNow.current !== null || busy) return;
    choose(clarificationCancelChoice);
    onCancel();
  };

  // Latest handlers for the document's key listener.
  const keys = useRef({ busy, cancel });
  keys.current = { busy, cancel };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        if (!keys.current.busy && chosenNow.current === null) keys.current.cancel();
      } else if (event.key === 'Tab' && dialog.current) {
        event.preventDefault();
        cycleFocus(dialog.current, event.shiftKey);
      }
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, []);

  return createPortal(
    <div className="ds-clarification-layer">
      <div className="ds-clarification-scrim" />
      <section ref={dialog} className="ds-clarification" role="dialog" aria-modal="true" aria-labelledby={titleId} aria-describedby={questionId}>
        <h2 id={titleId} className="ds-clarification-title">
          {isNoResult(clarification) ? t.noResultTitle : t.title}
        </h2>
        <p id={questionId} className="ds-clarification-question">
          {clarification.question}
        </p>
        {clarification.sourceText ? (
          <div className="ds-clarification-source">
            <span className="ds-clarification-source-label">{t.original}</span>
            <p>{clarification.sourceText}</p>
          </div>
        ) : null}
        <div className="ds-clarification-options" role="radiogroup" aria-label={clarification.question}>
          {clarification.options.map((option) => (
            <button
              key={option.id}
              type="button"
              role="radio"
              aria-checked={chosen === option.id}
              className="ds-clarification-option"
              disabled={busy}
              onClick={() => select(option.id)}
            >
              <span className="ds-clarification-option-label">{option.label}</span>
              {option.description ? <span className="ds-clarification-option-description">{option.description}</span> : null}
              {busy && chosen === option.id ? <span className="ds-clarification-option-busy">{t.continuing}</span> : null}
            </button>
          ))}
        </div>
        <footer className="ds-clarification-footer">
          <p>{t.footer}</p>
          <button type="button" className="ds-clarification-cancel" disabled={busy} onClick={cancel}>
            {t.cancel}
          </button>
        </footer>
      </section>
    </div>,
    dialogHost(),
  );
}
