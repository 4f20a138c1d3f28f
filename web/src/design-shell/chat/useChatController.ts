// The chat panel's turn controller as a React hook: one controller per panel, its state read
// through an external store, and the effects that feed it (sessions, the shown chat's messages,
// compositions, the workflow channel, chat deletions and the open-chat page event).
import { replaceEqualDeep, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { emitPageEvent, listenPageEvent, pageEvents } from '../../desktopShell/pageEvents';
import { useLang } from '../../desktopShell/LanguageProvider';
import { useSoundScope } from '../sound/soundScope';
import { useChatMessages, useChatSessions } from './chatQueries';
import { fetchChatMessages, fetchSessionCompositions, openChatSocket } from './chatSessionsApi';
import { isBusyStatus, type ChatControllerState, type ChatSendOptions } from './chatControllerTypes';
import type { ChatComposition, ChatMessage, ChatSessionSummary, ChatTurn, TimelineStep } from './chatTypes';
import { subscribeChatSessionDeleted } from './chatSessionDeletion';
import { buildChatTurns } from './chatTurns';
import { answerClarification } from './clarificationEvents';
import { writeWorkflowToCache } from './chatMessageCache';
import { runPlanAction } from './planActions';
import { TurnController } from './turnController';
import { handleFrame } from './turnEventHandler';
import { sendTurn, stopTurn } from './turnSending';
import { applyMessagesAnswer, autoOpenLatest, chatDeleted, openSession, startNewChat } from './viewSwitching';
import { loadCompositions } from './compositionLoading';
import { newWorkflowSourceId, openWorkflowChannel } from './workflowChannel';
import { useCompositionActions, type CompositionActions } from './useCompositionActions';

export interface ChatControllerOptions {
  initialSession?: 'latest' | 'new';
}

export interface ChatController
  extends Omit<ChatControllerState, 'liveSteps' | 'messageTurnIds' | 'receivedMessages' | 'newChatMode'>, CompositionActions {
  sessions: ChatSessionSummary[];
  messages: ChatMessage[];
  turns: ChatTurn[];
  unassignedCompositions: ChatComposition[];
  timeline: TimelineStep[];
  composition: ChatComposition | null;
  isBusy: boolean;
  isEmpty: boolean;
  openSession(chatId: number): void;
  startNewChat(): void;
  send(text: string, options?: ChatSendOptions): Promise<string | null>;
  stop(): void;
  executePlan(): Promise<void>;
  cancelPlan(): Promise<void>;
  respondToClarification(optionId: string): Promise<void>;
  cancelClarification(): Promise<void>;
}

export function useChatController(options: ChatControllerOptions = {}): ChatController {
  const queryClient = useQueryClient();
  const { lang } = useLang();
  const { selectedDatabaseIds } = useSoundScope();
  const environment = useRef({ lang, selectedDatabaseIds });
  environment.current = { lang, selectedDatabaseIds };

  const [ctl] = useState(
    () =>
      new TurnController(
        {
          queryClient,
          openSocket: openChatSocket,
          fetchMessages: fetchChatMessages,
          fetchCompositions: fetchSessionCompositions,
          toast: (message) => emitPageEvent(pageEvents.toast, { message }),
          language: () => environment.current.lang,
          databaseIds: () => environment.current.selectedDatabaseIds,
        },
        options.initialSession ?? 'latest',
      ),
  );
  const state = useSyncExternalStore(ctl.subscribe, ctl.getState);

  useEffect(() => {
    ctl.attach();
    const sourceId = newWorkflowSourceId();
    ctl.channel = openWorkflowChannel(sourceId, (workflow) => {
      writeWorkflowToCache(queryClient, workflow);
      if (workflow.chatId === ctl.state.activeChatId && ctl.adoptWorkflow(workflow) && !ctl.book.turnActive) {
        ctl.update({ status: ctl.workflowStatus() });
      }
    });
    const stopDeletions = subscribeChatSessionDeleted((chatId) => chatDeleted(ctl, chatId));
    const stopOpenChat = listenPageEvent(pageEvents.openChat, (payload: { chatId?: unknown }) => {
      if (typeof payload?.chatId === 'number') openSession(ctl, payload.chatId);
    });
    return () => {
      stopDeletions();
      stopOpenChat();
      ctl.dispose();
    };
  }, [ctl, queryClient]);

  const sessionsQuery = useChatSessions();
  const sessions = useMemo(() => (sessionsQuery.data ?? []).filter((session) => session.message_count > 0), [sessionsQuery.data]);
  useEffect(() => autoOpenLatest(ctl, sessions), [ctl, sessions, state.newChatMode, state.activeChatId]);

  const messagesQuery = useChatMessages(state.activeChatId);
  useEffect(() => {
    if (state.activeChatId !== null && messagesQuery.data) applyMessagesAnswer(ctl, state.activeChatId, messagesQuery.data);
  }, [ctl, state.activeChatId, messagesQuery.data]);

  useEffect(() => {
    void loadCompositions(ctl);
  }, [ctl, state.activeChatId]);

  const compositionActions = useCompositionActions(ctl);

  const messages = useMemo(() => {
    const cached = state.activeChatId !== null ? (messagesQuery.data?.messages ?? []) : [];
    const known = new Set(cached.map((message) => message.id));
    return [...cached, ...state.receivedMessages.filter((message) => !known.has(message.id))];
  }, [state.activeChatId, messagesQuery.data, state.receivedMessages]);

  // Turns that did not change keep their objects, so the thread re-renders only what changed (a
  // late composition load or a refetch of the same messages re-renders nothing).
  const previousTurns = useRef<ChatTurn[]>([]);
  const built = useMemo(() => {
    const next = buildChatTurns(messages, state.liveSteps, state.compositions, state.messageTurnIds);
    return { ...next, turns: replaceEqualDeep(previousTurns.current, next.turns) };
  }, [messages, state.liveSteps, state.compositions, state.messageTurnIds]);
  useEffect(() => {
    previousTurns.current = built.turns;
  }, [built.turns]);

  const timeline = useMemo(() => {
    const turn = (state.activeTurnId !== null ? built.turns.find((entry) => entry.turnId === state.activeTurnId) : undefined) ?? built.turns.at(-1);
    if (turn && turn.timeline.length > 0) return turn.timeline;
    const turnId = turn?.turnId ?? state.activeTurnId;
    return turnId ? (state.liveSteps[turnId] ?? []) : [];
  }, [built, state.activeTurnId, state.liveSteps]);

  const actions = useMemo(
    () => ({
      openSession: (chatId: number) => openSession(ctl, chatId),
      startNewChat: () => startNewChat(ctl),
      send: (text: string, sendOptions?: ChatSendOptions) => sendTurn(ctl, text, sendOptions),
      stop: () => stopTurn(ctl),
      executePlan: () => runPlanAction(ctl, true, handleFrame),
      cancelPlan: () => runPlanAction(ctl, false, handleFrame),
      respondToClarification: (optionId: string) => answerClarification(ctl, optionId, handleFrame),
      cancelClarification: () => answerClarification(ctl, null, handleFrame),
    }),
    [ctl],
  );

  const { liveSteps: _liveSteps, messageTurnIds: _turnIds, receivedMessages: _received, newChatMode: _newChatMode, ...shown } = state;
  return {
    ...shown,
    ...compositionActions,
    ...actions,
    sessions,
    messages,
    turns: built.turns,
    unassignedCompositions: built.unassignedCompositions,
    timeline,
    composition: state.compositions.at(-1) ?? null,
    isBusy: isBusyStatus(state.status),
    isEmpty: messages.length === 0 && state.streamText === '',
  };
}
