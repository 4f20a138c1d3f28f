// The chat records as the pages read them. The sidecar may send more keys; the pages ignore them.

export type Bilingual = { en?: string; zh?: string };

export interface ChatSessionSummary {
  id: number;
  title: string;
  message_count: number;
  updated_at: string;
  last_opened_at: string;
  created_at: string;
}

export interface ChatMessage {
  id: number;
  chat_id: number;
  role: 'user' | 'assistant';
  message: string;
  /** JSON text; an already parsed object is accepted. */
  metadata_json?: string | Record<string, unknown> | null;
  created_at?: string;
}

export interface VideoSoundJob {
  chatId: number;
  turnId: string;
  status: string;
}

export interface ChatWorkflow {
  workflowId?: string;
  chatId: number;
  status: string;
  steps: unknown[];
  turnId?: string;
  createdAt?: number;
  updatedAt?: number;
  planFingerprint?: string;
  confirmationToken?: string;
  confirmationExpiresAt?: number;
  canExecute?: boolean;
  continuationStatus?: string;
  continuationMessage?: string;
  interruptionReason?: string;
  report?: string;
  [key: string]: unknown;
}

export interface ChatSessionMessages {
  messages: ChatMessage[];
  workflow: ChatWorkflow | null;
  context?: Record<string, unknown>;
  videoSoundJob?: VideoSoundJob | null;
}

export interface ClipCandidate {
  assetId: number;
  name?: string;
  path?: string;
  duration?: number;
  rank?: number;
}

export interface CompositionClip {
  id: string;
  assetId: number;
  name?: string;
  path?: string;
  role?: string;
  layerRole?: string;
  layerId?: string;
  eventId?: string;
  order?: number;
  startMs?: number;
  gapBeforeMs?: number;
  sourceIn?: number;
  sourceOut?: number;
  gainDb?: number;
  fadeInMs?: number;
  fadeOutMs?: number;
  bandIntent?: string;
  designLayer?: unknown;
  temporalPlan?: { durationMs?: number };
  durationFit?: unknown;
  candidates?: ClipCandidate[];
  [key: string]: unknown;
}

export interface ChatComposition {
  id: string;
  chatId?: number;
  clips: CompositionClip[];
  headRevisionId?: string;
  revision?: number;
  revisions?: Array<{ id: string }>;
  layoutMode?: string;
  timelineVisualLeadMs?: number;
  soundRequest?: { intent?: string; requestedLayerCount?: number; candidateCount?: number };
  candidateAvailability?: unknown;
  candidate_availability?: unknown;
  candidateShortages?: unknown;
  candidate_shortages?: unknown;
  partial?: boolean;
  videoSound?: { markerCount?: number } | null;
  status?: string;
  prompt?: string;
  tokenUsage?: unknown;
  turnId?: string;
  turn_id?: string;
  sourceMessageId?: number;
  source_message_id?: number;
  createdAt?: number;
  updatedAt?: number;
  [key: string]: unknown;
}

export interface CompositionPreviewMix {
  path: string;
  durationSeconds: number;
  peakDbfs: number;
  headRevisionId?: string;
  firstAudibleSeconds?: number;
  soloStartSeconds?: number;
}

export interface CompositionOperation {
  type: string;
  [key: string]: unknown;
}

export interface ClipTiming {
  startMs: number;
  sourceIn: number;
  sourceOut: number;
}

export interface CompositionPreferenceEvent {
  clipId: string;
  assetId: number;
  action: string;
  origin: string;
}

export interface SkillCatalogEntry {
  id: string;
  versionId: string;
  version: string;
  name: string;
  description: string;
  interface?: { displayName?: Bilingual; shortDescription?: Bilingual; iconKey?: string };
  searchTerms?: string[];
  host?: { productId?: string; displayName?: string | Bilingual };
  source?: { kind?: string; label?: string };
  lifecycle?: { status?: string };
  availability?: { status?: string; reason?: string };
  allowDefaultRun?: boolean;
  promptPreset?: string;
}

export interface SkillDetail extends SkillCatalogEntry {
  profileRevisionId: string | null;
  promptPresetId?: string;
  promptPresetName?: string;
  promptPresetResolverVersion?: number;
  defaultParameters?: Record<string, unknown>;
  builtInDefaultParameters?: Record<string, unknown>;
}

export interface SkillProfileRevision {
  id: string;
  skillId: string;
  baseVersionId: string;
  presetId: string;
  presetName: string;
  promptPreset: string;
  defaultParameters: Record<string, unknown>;
  resolverVersion: number;
}

export interface TokenUsage {
  inputTokens: number;
  outputTokens: number;
  totalTokens: number;
}

export interface TimelineStep {
  id?: string;
  stepId?: string;
  turnId?: string;
  sourceMessageId?: number;
  sequence?: number;
  timestamp?: number;
  kind?: string;
  title?: string;
  detail?: string;
  facts?: string[];
  status?: string;
}

export interface ClarificationOption {
  id: string;
  label: string;
  description?: string;
}

export interface ChatClarification {
  id: string;
  chatId: number;
  turnId: string;
  sourceMessageId?: number;
  sourceText?: string;
  question: string;
  reason?: string;
  type?: string;
  options: ClarificationOption[];
  allowCustom: boolean;
}

export interface ChatTurn {
  turnId: string;
  userMessage: ChatMessage | null;
  assistantMessages: ChatMessage[];
  timeline: TimelineStep[];
  compositions: ChatComposition[];
}
