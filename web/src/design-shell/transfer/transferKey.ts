// The key of a selection transfer: two requests with the same key render the same clip.
import type { SelectionTransferRequest } from './transferRequests';

const distinct = <T>(values: readonly T[]): T[] => [...new Set(values)];

/**
 * The project path (else the sound id), start and end with 6 decimals, the distinct channels in
 * ascending order, the distinct roles in first-seen order, "mono"/"native" and
 * "reverse"/"forward", joined with ":".
 */
export function selectionTransferKey(request: SelectionTransferRequest): string {
  const channels = distinct(request.channels ?? []).sort((a, b) => a - b);
  const roles = distinct(request.channelRoles ?? []);
  return [
    request.projectPath ? request.projectPath : String(request.assetId ?? ''),
    request.startSeconds.toFixed(6),
    request.endSeconds.toFixed(6),
    channels.join(','),
    roles.join(','),
    request.mono ? 'mono' : 'native',
    request.reverse ? 'reverse' : 'forward',
  ].join(':');
}
