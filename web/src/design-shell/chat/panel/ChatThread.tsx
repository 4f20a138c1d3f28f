// The thread: the intro while the chat is empty, else every turn, the streamed answer, the
// workflow's interruption and continuation notes and the compositions of no turn. Scrolls to its
// end whenever something is added.
import { forwardRef, useCallback, useEffect, useLayoutEffect, useMemo, useState, type ForwardedRef } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import type { ChatController } from '../useChatController';
import { AssistantAnswer, ChatTurnView } from './ChatTurnView';
import { CompositionSlot } from './CompositionSlot';
import { CompositionSlotHostContext, type CompositionSlotHost } from './compositionSlotHost';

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
  const { workflow, activeTurnId } = controller;
  if (!workflow) return null;
  const interrupted = workflow.status === 'interrupted' && (workflow.turnId === undefined || workflow.turnId === activeTurnId);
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

/** Turns a newly shown chat paints first; the earlier ones follow in the next frame. */
export const firstPaintTurns = 40;

/** True once the earlier turns of the shown chat may be rendered (a frame after it was shown). */
function useAllTurnsShown(chatId: number | null): boolean {
  const [shownFor, setShownFor] = useState<{ chatId: number | null } | null>(null);
  const allShown = shownFor !== null && shownFor.chatId === chatId;
  useEffect(() => {
    if (allShown) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setShownFor({ chatId }), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [chatId, allShown]);
  return allShown;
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
  // A long chat shows its end first: its last turns paint at once, the earlier ones a frame later.
  const allTurnsShown = useAllTurnsShown(controller.activeChatId);
  const shownTurns = allTurnsShown ? controller.turns : controller.turns.slice(-firstPaintTurns);

  useLayoutEffect(() => {
    if (element) element.scrollTop = element.scrollHeight;
  }, [element, controller.activeChatId, controller.compositions.length, controller.messages.length, controller.streamText, stepCount, controller.workflow?.status, shownTurns.length]);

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
