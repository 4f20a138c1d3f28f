// How many sound roles a composition answers, counting roles that found no clip: the declared
// roles of its candidate availability (or shortages), matched against its clips.
import { asRecord, isRecord, trimmedText } from './jsonReaders';

export interface CandidateRoleSummary {
  hasMetadata: boolean;
  totalRoles: number;
}

interface RoleEntry {
  eventId: string;
  layerId: string;
  role: string;
}

const idText = (value: unknown): string => (typeof value === 'number' && Number.isFinite(value) ? String(value) : trimmedText(value));

function roleEntries(list: unknown[]): RoleEntry[] {
  const entries: RoleEntry[] = [];
  list.forEach((entry, index) => {
    if (!isRecord(entry)) return;
    const eventId = idText(entry.eventId ?? entry.event_id);
    const layerId = idText(entry.layerId ?? entry.layer_id);
    const role = trimmedText(entry.role) || trimmedText(entry.layerRole) || trimmedText(entry.layer_role) || layerId || eventId || `role-${index + 1}`;
    entries.push({ eventId, layerId, role });
  });
  return entries;
}

function clipMatches(clip: Record<string, unknown>, entry: RoleEntry): boolean {
  const layerId = idText(clip.layerId);
  if (layerId && entry.layerId) return layerId === entry.layerId;
  const eventId = idText(clip.eventId);
  if (eventId && entry.eventId) return eventId === entry.eventId;
  const role = trimmedText(clip.layerRole) || trimmedText(clip.role);
  return role !== '' && role === entry.role;
}

/** A non-negative count read from a number, rounded; null when absent or invalid. */
const declaredCount = (value: unknown): number | null =>
  typeof value === 'number' && Number.isFinite(value) && value >= 0 ? Math.round(value) : null;

export function summarizeCandidateRoles(composition: unknown): CandidateRoleSummary {
  const record = asRecord(composition);
  const availabilityValue = record.candidateAvailability ?? record.candidate_availability;
  const availability = isRecord(availabilityValue) ? availabilityValue : null;
  const shortagesValue = record.candidateShortages ?? record.candidate_shortages;
  const shortages = Array.isArray(shortagesValue) ? (shortagesValue as unknown[]) : null;
  const hasMetadata = availability !== null || shortages !== null;

  const declaredRoles = availability && Array.isArray(availability.roles) ? (availability.roles as unknown[]) : shortages ?? [];
  const entries = roleEntries(declaredRoles);
  const clips = Array.isArray(record.clips) ? (record.clips as unknown[]) : [];
  const claimed = new Set<number>();
  for (const clip of clips) {
    const clipRecord = asRecord(clip);
    const index = entries.findIndex((entry, at) => !claimed.has(at) && clipMatches(clipRecord, entry));
    if (index >= 0) claimed.add(index);
  }
  const declared = declaredCount(availability?.totalRoles ?? availability?.total_roles) ?? entries.length;
  const totalRoles = Math.max(declared, clips.length + (entries.length - claimed.size), clips.length);
  return { hasMetadata, totalRoles };
}
