// Testing the AI provider at once, with what is typed (nothing is saved). Every edit of the base
// URL, the model or the key starts a new test number; an answer of an older test is dropped.
import { useCallback, useRef, useState } from 'react';
import { testAiSettings, type AiTestBody } from '../../../design-shell';
import type { PreferencesModel } from '../preferencesModel';

export type AiTestStatus = 'idle' | 'testing' | 'ok' | 'failed';

export interface AiConnectionTest {
  status: AiTestStatus;
  /** The tool capability after a successful test. */
  toolStatus: string | null;
  run: (api: PreferencesModel['api']) => Promise<void>;
  /** Called on every edit: the running test's answer no longer counts. */
  invalidate: () => void;
}

export function useAiConnectionTest(send: (body: AiTestBody) => ReturnType<typeof testAiSettings> = testAiSettings): AiConnectionTest {
  const [status, setStatus] = useState<AiTestStatus>('idle');
  const [toolStatus, setToolStatus] = useState<string | null>(null);
  const testNumber = useRef(0);

  const invalidate = useCallback(() => {
    testNumber.current += 1;
    setStatus('idle');
    setToolStatus(null);
  }, []);

  const run = useCallback(
    async (api: PreferencesModel['api']) => {
      if (api.apiBase.trim() === '') {
        testNumber.current += 1;
        setStatus('failed');
        setToolStatus(null);
        return;
      }
      setStatus('testing');
      setToolStatus(null);
      const mine = ++testNumber.current;
      const body: AiTestBody = { apiBase: api.apiBase, model: api.model, verifyTools: true };
      if (api.apiKey === null) body.apiKey = null;
      else if (api.apiKey.trim() !== '') body.apiKey = api.apiKey.trim();
      try {
        const answer = await send(body);
        if (mine !== testNumber.current) return;
        setStatus(answer.ok ? 'ok' : 'failed');
        setToolStatus(answer.ok ? (answer.toolCapability?.status ?? 'unverified') : null);
      } catch {
        if (mine !== testNumber.current) return;
        setStatus('failed');
        setToolStatus(null);
      }
    },
    [send],
  );

  return { status, toolStatus, run, invalidate };
}
