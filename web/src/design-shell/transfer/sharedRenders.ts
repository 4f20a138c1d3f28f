// Renders in flight, shared by transfer key: a render asked again while the first is still running
// answers the running request; once it settles the entry goes, so a later transfer renders anew.
import { selectionTransferKey } from './transferKey';
import { renderSelectionClip, type RenderedClip, type SelectionTransferRequest } from './transferRequests';

const running = new Map<string, Promise<RenderedClip>>();

export function renderSelectionShared(
  request: SelectionTransferRequest,
  render: (request: SelectionTransferRequest) => Promise<RenderedClip> = renderSelectionClip,
): Promise<RenderedClip> {
  const key = selectionTransferKey(request);
  const existing = running.get(key);
  if (existing) return existing;
  const started = Promise.resolve()
    .then(() => render(request))
    .finally(() => {
      if (running.get(key) === started) running.delete(key);
    });
  running.set(key, started);
  return started;
}

/** How many renders are running (tests). */
export const runningRenderCount = (): number => running.size;
