// Whether an import is going on in this page: the followed scan or analysis, or any pipeline job
// that is not finished. Background work of the module (neighbour waveforms, idle artwork) waits
// for it.
import { useEffect, useState } from 'react';
import { pageEvents } from '../../../desktopShell';
import { isActiveStatus, type ImportJobView } from './importJobView';

const runningView = (value: unknown): boolean =>
  value !== null && typeof value === 'object' && typeof (value as ImportJobView).status === 'string' && isActiveStatus((value as ImportJobView).status);

export function useImportRunning(): boolean {
  const [current, setCurrent] = useState(false);
  const [pipeline, setPipeline] = useState(false);
  useEffect(() => {
    const detailOf = (event: Event): unknown => (event instanceof CustomEvent ? (event.detail as unknown) : null);
    const onState = (event: Event) => setCurrent(runningView(detailOf(event)));
    const onTasks = (event: Event) => {
      const detail = detailOf(event);
      setPipeline(Array.isArray(detail) && detail.some(runningView));
    };
    window.addEventListener(pageEvents.soundImportState, onState);
    window.addEventListener(pageEvents.soundImportTasks, onTasks);
    return () => {
      window.removeEventListener(pageEvents.soundImportState, onState);
      window.removeEventListener(pageEvents.soundImportTasks, onTasks);
    };
  }, []);
  return current || pipeline;
}
