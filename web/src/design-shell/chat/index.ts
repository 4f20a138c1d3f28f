// The chat's data layer: the /chat/ API client, its cached reads, and the pure turn model.
export * from './chatTypes';
export { pathSegment, InvalidPathIdError } from './chatPaths';
export { fetchSkills, fetchSkillVersion, saveSkillProfileRevision, fetchSkillProfileRevisions } from './skillsApi';
export { fetchChatSessions, fetchChatMessages, fetchSessionCompositions, openChatSocket } from './chatSessionsApi';
export {
  putComposition,
  patchClipTiming,
  stepCompositionRevision,
  refineCompositionClip,
  sendCompositionToReaper,
  fetchCompositionPreviewMix,
  postCompositionPreferenceEvent,
  recordCandidateExposure,
  recordCandidatePreview,
} from './compositionsApi';
export * from './personalizationApi';
export { warmLlmToolCapability } from './llmWarmup';
export { chatPageOriginId, newClientTurnId } from './chatIds';
export { notifyChatSessionDeleted, subscribeChatSessionDeleted } from './chatSessionDeletion';
export { emitChatOutputState, chatLocale } from './chatOutputState';
export { chatQueryKeys, chatMessagesPollMs, useChatSessions, useChatMessages } from './chatQueries';
export { summarizeCandidateRoles, type CandidateRoleSummary } from './candidateRoles';
export * from './workflowModel';
export * from './stepModel';
export * from './messageMetadata';
export * from './clarifications';
export * from './compositionModel';
export { buildChatTurns, completeCompositionSteps, turnTokenUsage, type ChatTurnsResult } from './chatTurns';
export { useChatController, type ChatController, type ChatControllerOptions } from './useChatController';
export { useCompositionActions, type CompositionActions } from './useCompositionActions';
export type { ChatClientStatus, ChatSendOptions, ChatSendSkill, ChatAudioAttachment, AcceptedTurn } from './chatControllerTypes';
export { workflowChannelName, newWorkflowSourceId } from './workflowChannel';
