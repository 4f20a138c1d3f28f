// The visible state of one chat panel's turn controller and the options of a turn.
import type { ChatClarification, ChatComposition, ChatMessage, ChatWorkflow, TimelineStep } from './chatTypes';

export type ChatClientStatus = 'ready' | 'connecting' | 'thinking' | 'receiving' | 'executing' | 'staged' | 'error';

export interface AcceptedTurn {
  turnId: string;
  originKey: string;
  chatId: number;
}

export interface ChatSendSkill {
  id: string;
  versionId: string;
  profileRevisionId?: string;
}

export interface ChatAudioAttachment {
  name: string;
  path?: string;
}

export interface ChatSendOptions {
  mode?: 'default' | 'sound_composition';
  skill?: ChatSendSkill;
  audioAttachments?: ChatAudioAttachment[];
}

export interface ChatControllerState {
  activeChatId: number | null;
  conversationKey: string;
  status: ChatClientStatus;
  streamText: string;
  workflow: ChatWorkflow | null;
  workflowActionPending: boolean;
  liveSteps: Readonly<Record<string, TimelineStep[]>>;
  activeTurnId: string | null;
  acceptedTurnId: string | null;
  acceptedTurn: AcceptedTurn | null;
  messageTurnIds: Readonly<Record<string, string>>;
  receivedMessages: ChatMessage[];
  pendingClarification: ChatClarification | null;
  clarificationBusy: boolean;
  compositions: ChatComposition[];
  compositionBusy: boolean;
  newChatMode: boolean;
}

export const initialControllerState = (initialSession: 'latest' | 'new'): ChatControllerState => ({
  activeChatId: null,
  conversationKey: 'new:0',
  status: 'ready',
  streamText: '',
  workflow: null,
  workflowActionPending: false,
  liveSteps: {},
  activeTurnId: null,
  acceptedTurnId: null,
  acceptedTurn: null,
  messageTurnIds: {},
  receivedMessages: [],
  pendingClarification: null,
  clarificationBusy: false,
  compositions: [],
  compositionBusy: false,
  newChatMode: initialSession === 'new',
});

/** The statuses in which a turn is under way and the composer is busy. */
export const isBusyStatus = (status: ChatClientStatus): boolean => status === 'connecting' || status === 'thinking' || status === 'receiving';
