// The thread: the intro while the chat is empty, else every turn, the streamed answer, the
// workflow's interruption and continuation notes and the compositions of no turn. Scrolls to its
// end whenever something is added; a long chat shows its last turns first (useRevealedTurns).
import { forwardRef, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ForwardedRef } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatController } from '../useChatController';
import { AssistantAnswer, ChatTurnView } from './ChatTurnView';
import { CompositionSlot } from './CompositionSlot';
import { CompositionSlotHostContext, type CompositionSlotHost } from './compositionSlotHost';
import { useRevealedTurns } from './useRevealedTurns';

export interface ChatThreadProps {
  controller: ChatController;
  lang: Lang;
  variant: 'workbench' | 'quick';
  assistantName: string;
  intro: string;
  showTokenUsage: boolean;
  allSelected: boolean;
}

function WorkflowNotes({ controller }: { controller: ChatController }) {
  const { workflow, activeTurnId, turns } = controller;
  if (!workflow) return null;
  // The active turn as the processing steps show it: the one under way, else the chat's last (a
  // chat opened after a restart has none under way).
  const shownTurnId = activeTurnId ?? turns.at(-1)?.turnId;
  const interrupted = workflow.status === 'interrupted' && (workflow.turnId === undefined || workflow.turnId === shownTurnId);
  const continuation = workflow.continuationMessage ?? '';
  return (
    <>
      {interrupted && (
        <p className="chat-workflow-note" role="alert">
          {workflow.interruptionReason ?? workflow.report ?? ''}
        </p>
      )}
      {continuation !== '' && workflow.continuationStatus === 'pending' && (
        <p className="chat-workflow-note" role="status" aria-live="polite">
          {continuation}
        </p>
      )}
      {continuation !== '' && workflow.continuationStatus === 'failed' && (
        <p className="chat-workflow-note" role="alert" aria-live="assertive">
          {continuation}
        </p>
      )}
    </>
  );
}

export const ChatThread = forwardRef(function ChatThread(
  { controller, lang, variant, assistantName, intro, showTokenUsage, allSelected }: ChatThreadProps,
  ref: ForwardedRef<HTMLDivElement>,
) {
  const [toggled, setToggled] = useState<Record<string, boolean>>({});
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const setRefs = useCallback(
    (node: HTMLDivElement | null) => {
      setElement(node);
      if (typeof ref === 'function') ref(node);
      else if (ref) ref.current = node;
    },
    [ref],
  );
  const onToggleSteps = useCallback(
    (turnId: string) => setToggled((current) => ({ ...current, [turnId]: !(current[turnId] ?? turnId === controller.activeTurnId) })),
    [controller.activeTurnId],
  );
  const stepCount = controller.turns.reduce((count, turn) => count + turn.timeline.length, 0);
  const shownTurns = useRevealedTurns(controller.turns, controller.activeChatId);

  // The distance of the view from the thread's end (scroll height minus scroll top), kept so that
  // earlier turns added above leave the view where it was.
  const fromEnd = useRef(0);
  useEffect(() => {
    if (!element) return;
    const onScroll = () => {
      fromEnd.current = element.scrollHeight - element.scrollTop;
    };
    element.addEventListener('scroll', onScroll, { passive: true });
    return () => element.removeEventListener('scroll', onScroll);
  }, [element]);
  useLayoutEffect(() => {
    if (element && fromEnd.current > 0) element.scrollTop = element.scrollHeight - fromEnd.current;
  }, [element, shownTurns.length]);
  useLayoutEffect(() => {
    if (!element) return;
    element.scrollTop = element.scrollHeight;
    fromEnd.current = element.scrollHeight - element.scrollTop;
  }, [element, controller.activeChatId, controller.compositions.length, controller.messages.length, controller.streamText, stepCount, controller.workflow?.status]);

  const { editComposition, editCompositionClipTiming, changeCompositionRevision, sendComposition, previewCompositionMix, refineComposition, exposeCompositionCandidates, previewCompositionCandidate, compositionBusy } = controller;
  const compositionHost = useMemo<CompositionSlotHost>(
    () => ({
      actions: { editComposition, editCompositionClipTiming, changeCompositionRevision, sendComposition, previewCompositionMix, refineComposition, exposeCompositionCandidates, previewCompositionCandidate },
      busy: compositionBusy,
    }),
    [editComposition, editCompositionClipTiming, changeCompositionRevision, sendComposition, previewCompositionMix, refineComposition, exposeCompositionCandidates, previewCompositionCandidate, compositionBusy],
  );

  const empty = controller.messages.length === 0 && controller.streamText === '' && controller.turns.length === 0 && controller.unassignedCompositions.length === 0 && !controller.workflow;
  return (
    <div className="chat-thread" data-chat-thread="" ref={setRefs} data-chat-all-selected={allSelected ? 'true' : undefined} onDragStart={(event) => event.preventDefault()}>
      <CompositionSlotHostContext.Provider value={compositionHost}>
        <div className="chat-thread-items">
          {empty ? (
            variant === 'quick' && controller.activeChatId === null ? null : <AssistantAnswer name={assistantName} text={intro} />
          ) : (
            <>
              {shownTurns.map((turn) => (
                <ChatTurnView
                  key={turn.turnId}
                  turn={turn}
                  chatId={controller.activeChatId}
                  lang={lang}
                  assistantName={assistantName}
                  live={turn.turnId === controller.activeTurnId && controller.isBusy}
                  stepsOpen={toggled[turn.turnId] ?? turn.turnId === controller.activeTurnId}
                  onToggleSteps={onToggleSteps}
                  showTokenUsage={showTokenUsage}
                />
              ))}
              {controller.streamText !== '' && <AssistantAnswer name={assistantName} text={controller.streamText} />}
              <WorkflowNotes controller={controller} />
              {controller.unassignedCompositions.map((composition) => (
                <CompositionSlot key={composition.id} composition={composition} chatId={controller.activeChatId} lang={lang} />
              ))}
            </>
          )}
        </div>
      </CompositionSlotHostContext.Provider>
    </div>
  );
});
