// Writes to a composition and its preview mix. Every write except the revision step names the
// head revision the caller last saw; the sidecar answers 409 when the head has moved.
import { sidecarJson } from '../../desktopShell/sidecarApi';
import { chatPath } from './chatPaths';
import type { ChatComposition, ClipTiming, CompositionClip, CompositionOperation, CompositionPreferenceEvent, CompositionPreviewMix } from './chatTypes';
import { emptyRequest, jsonRequest } from './jsonRequest';

type CompositionAnswer = { composition: ChatComposition };

export async function putComposition(
  compositionId: string,
  clips: CompositionClip[],
  operation: CompositionOperation,
  expectedHeadRevisionId: string,
): Promise<ChatComposition> {
  const answer = await sidecarJson<CompositionAnswer>(
    chatPath`/chat/compositions/${compositionId}`,
    jsonRequest('PUT', { clips, operation, expectedHeadRevisionId }),
  );
  return answer.composition;
}

export async function patchClipTiming(compositionId: string, clipId: string, timing: ClipTiming, expectedHeadRevisionId: string): Promise<ChatComposition> {
  const body = { startMs: timing.startMs, sourceIn: timing.sourceIn, sourceOut: timing.sourceOut, expectedHeadRevisionId };
  const answer = await sidecarJson<CompositionAnswer>(chatPath`/chat/compositions/${compositionId}/clips/${clipId}/timing`, jsonRequest('PATCH', body));
  return answer.composition;
}

export async function stepCompositionRevision(compositionId: string, direction: 'undo' | 'redo'): Promise<ChatComposition> {
  const answer = await sidecarJson<CompositionAnswer>(chatPath`/chat/compositions/${compositionId}/revision/${direction}`, emptyRequest('POST'));
  return answer.composition;
}

export async function refineCompositionClip(compositionId: string, clipId: string, prompt: string, expectedHeadRevisionId: string): Promise<ChatComposition> {
  const answer = await sidecarJson<CompositionAnswer>(
    chatPath`/chat/compositions/${compositionId}/refine`,
    jsonRequest('POST', { clipId, prompt, expectedHeadRevisionId }),
  );
  return answer.composition;
}

export const sendCompositionToReaper = async (
  compositionId: string,
  expectedHeadRevisionId: string,
): Promise<{ composition: ChatComposition; safetyReductionDb: number }> =>
  sidecarJson(chatPath`/chat/compositions/${compositionId}/send-reaper`, jsonRequest('POST', { expectedHeadRevisionId }));

export const fetchCompositionPreviewMix = async (
  compositionId: string,
  request: { expectedHeadRevisionId: string; mutedClipIds: string[] },
): Promise<CompositionPreviewMix> =>
  sidecarJson<CompositionPreviewMix>(
    chatPath`/chat/compositions/${compositionId}/preview-mix`,
    jsonRequest('POST', { expectedHeadRevisionId: request.expectedHeadRevisionId, mutedClipIds: request.mutedClipIds }),
  );

export async function postCompositionPreferenceEvent(compositionId: string, event: CompositionPreferenceEvent): Promise<void> {
  const body = { clipId: event.clipId, assetId: event.assetId, action: event.action, origin: event.origin };
  await sidecarJson<unknown>(chatPath`/chat/compositions/${compositionId}/preference-event`, jsonRequest('POST', body));
}

export const recordCandidateExposure = (compositionId: string, clipId: string, assetId: number, origin = 'candidate_list'): Promise<void> =>
  postCompositionPreferenceEvent(compositionId, { clipId, assetId, action: 'exposure', origin });

export const recordCandidatePreview = (compositionId: string, clipId: string, assetId: number, origin = 'candidate_list'): Promise<void> =>
  postCompositionPreferenceEvent(compositionId, { clipId, assetId, action: 'preview', origin });
