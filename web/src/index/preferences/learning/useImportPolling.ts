// Polls a matching import job: one poll scheduled at a time, dropped when the job changes or the
// tab unmounts. "failed" (or a failed poll) and "cancelled" end the job; any other answer replaces it.
import { useEffect, useRef } from 'react';
import type { PersonalizationImportJob } from '../../../design-shell/chat/personalizationApi';
import { isMatching } from './learningMetrics';
import { learningPollDelay } from './learningTexts';

export interface ImportPollingHandlers {
  poll: (jobId: string) => Promise<PersonalizationImportJob>;
  onJob: (job: PersonalizationImportJob) => void;
  onFailed: () => void;
  onCancelled: () => void;
}

export function useImportPolling(job: PersonalizationImportJob | null, handlers: ImportPollingHandlers): void {
  // The handlers are read when a poll answers; only a new job (or a new answer) reschedules.
  const handlersRef = useRef(handlers);
  handlersRef.current = handlers;
  useEffect(() => {
    if (!job || !isMatching(job)) return;
    let live = true;
    const timer = setTimeout(() => {
      const { poll } = handlersRef.current;
      poll(job.jobId).then(
        (next) => {
          if (!live) return;
          const { onJob, onFailed, onCancelled } = handlersRef.current;
          if (next.state === 'failed') onFailed();
          else if (next.state === 'cancelled') onCancelled();
          else onJob(next);
        },
        () => {
          if (live) handlersRef.current.onFailed();
        },
      );
    }, learningPollDelay);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [job]);
}
