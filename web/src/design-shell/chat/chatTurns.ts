// Grouping a chat's messages, live steps and compositions into the turns the chat panel shows.
import { summarizeCandidateRoles } from './candidateRoles';
import type { ChatComposition, ChatMessage, ChatTurn, TimelineStep, TokenUsage } from './chatTypes';
import { compositionSourceMessageId, compositionTurnId, isShownComposition } from './compositionModel';
import { finiteNumber } from './jsonReaders';
import { messageSteps, messageTurnId, parseMetadata, readTokenUsage } from './messageMetadata';
import { hasServerStages, mergeStep, stepStageId, withoutPlaceholders, type ChatLanguage } from './stepModel';

export interface ChatTurnsResult {
  turns: ChatTurn[];
  unassignedCompositions: ChatComposition[];
}

type Stage = 'search' | 'rank' | 'arrange';

const stageDefaults: Record<Stage, { sequence: number }> = { search: { sequence: 4 }, rank: { sequence: 5 }, arrange: { sequence: 6 } };

function stageText(stage: Stage, language: ChatLanguage, roleCount: number, hasClips: boolean): { title: string; detail: string } {
  if (language === 'zh') {
    if (stage === 'search') return { title: '检索声音库', detail: '已完成 ' + roleCount + ' 个声音角色的检索。' };
    if (stage === 'rank') return { title: '评估候选声音', detail: '已完成候选声音的评估与排序。' };
    return { title: '编排声音', detail: hasClips ? '已完成可用声音的位置与层级编排。' : '已保留各声音角色的检索结果。' };
  }
  if (stage === 'search') return { title: 'Search the sound library', detail: 'Finished searching ' + roleCount + ' sound roles.' };
  if (stage === 'rank') return { title: 'Evaluate sound candidates', detail: 'Sound candidates have been evaluated and ranked.' };
  return { title: 'Arrange sounds', detail: hasClips ? 'Available sounds have been arranged.' : 'Search results for each sound role were kept.' };
}

const hasHanCharacter = (text: string): boolean => /[\u3400-\u9fff]/.test(text);

const compositionTime = (composition: ChatComposition): number | null => finiteNumber(composition.updatedAt) ?? finiteNumber(composition.createdAt);

/** Marks the search, rank and arrange stages completed once a shown composition exists. */
export function completeCompositionSteps(turn: ChatTurn, nowSeconds: () => number = () => Date.now() / 1000): ChatTurn {
  const shown = turn.compositions.filter(isShownComposition);
  if (shown.length === 0) return turn;
  let reference = shown[0] as ChatComposition;
  for (const composition of shown.slice(1)) {
    if ((compositionTime(composition) ?? -Infinity) >= (compositionTime(reference) ?? -Infinity)) reference = composition;
  }
  const time = compositionTime(reference) ?? nowSeconds();
  const requestText = turn.userMessage?.message ?? (typeof reference.prompt === 'string' ? reference.prompt : '');
  const language: ChatLanguage = hasHanCharacter(requestText) ? 'zh' : 'en';
  const roleCount = Math.max(reference.clips.length, summarizeCandidateRoles(reference).totalRoles);

  let timeline = turn.timeline;
  for (const stage of ['search', 'rank', 'arrange'] as const) {
    const existing = timeline.find((step) => stepStageId(step) === stage);
    const text = stageText(stage, language, roleCount, reference.clips.length > 0);
    const keepDetail = existing?.status === 'completed' && Boolean(existing.detail);
    const existingTime = finiteNumber(existing?.timestamp);
    const completed: TimelineStep = {
      ...existing,
      id: existing?.id || stage,
      kind: existing?.kind || stage,
      turnId: turn.turnId,
      sequence: existing?.sequence ?? stageDefaults[stage].sequence,
      title: existing?.title || text.title,
      detail: keepDetail ? (existing?.detail as string) : text.detail,
      status: 'completed',
      timestamp: existingTime !== null ? Math.max(existingTime, time) : time,
    };
    timeline = existing ? timeline.map((step) => (step === existing ? completed : step)) : mergeStep(timeline, completed);
  }
  return { ...turn, timeline: sortBySequence(timeline) };
}

/** Steps by `sequence`, those without one last; equal ones keep their order. */
function sortBySequence(steps: readonly TimelineStep[]): TimelineStep[] {
  return steps
    .map((step, index) => ({ step, index }))
    .sort((a, b) => {
      const left = finiteNumber(a.step.sequence) ?? Infinity;
      const right = finiteNumber(b.step.sequence) ?? Infinity;
      return left === right ? a.index - b.index : left < right ? -1 : 1;
    })
    .map(({ step }) => step);
}

export function buildChatTurns(
  messages: readonly ChatMessage[],
  liveSteps: ReadonlyMap<string, readonly TimelineStep[]> | Record<string, readonly TimelineStep[]>,
  compositions: readonly ChatComposition[],
  messageTurnIds: ReadonlyMap<number, string> | Record<number, string> = new Map(),
): ChatTurnsResult {
  const turns: ChatTurn[] = [];
  const byId = new Map<string, ChatTurn>();
  const turnFor = (turnId: string): ChatTurn => {
    let turn = byId.get(turnId);
    if (!turn) {
      turn = { turnId, userMessage: null, assistantMessages: [], timeline: [], compositions: [] };
      byId.set(turnId, turn);
      turns.push(turn);
    }
    return turn;
  };
  const recordedTurnId = (messageId: number): string =>
    (messageTurnIds instanceof Map ? messageTurnIds.get(messageId) : (messageTurnIds as Record<number, string>)[messageId]) ?? '';

  let current: ChatTurn | null = null;
  for (const message of messages) {
    const ownTurnId = messageTurnId(message) || recordedTurnId(message.id);
    if (message.role === 'user') {
      const turn = turnFor(ownTurnId || `message-${message.id}`);
      turn.userMessage = message;
      for (const step of messageSteps(message)) turn.timeline = mergeStep(turn.timeline, step);
      current = turn;
    } else {
      const turn = ownTurnId ? turnFor(ownTurnId) : current ?? turnFor(`assistant-${message.id}`);
      turn.assistantMessages.push(message);
    }
  }

  const liveEntries = liveSteps instanceof Map ? [...liveSteps.entries()] : Object.entries(liveSteps);
  for (const [turnId, steps] of liveEntries) {
    const turn = turnFor(turnId);
    let live = [...steps];
    if (hasServerStages(turn.timeline) || hasServerStages(live)) {
      turn.timeline = withoutPlaceholders(turn.timeline);
      live = withoutPlaceholders(live);
    }
    for (const step of live) turn.timeline = mergeStep(turn.timeline, step);
  }

  const unassignedCompositions: ChatComposition[] = [];
  for (const composition of compositions) {
    const turnId = compositionTurnId(composition);
    const sourceMessageId = compositionSourceMessageId(composition);
    const turn =
      (turnId ? byId.get(turnId) : undefined) ??
      (sourceMessageId !== null ? turns.find((candidate) => candidate.userMessage?.id === sourceMessageId) : undefined);
    if (turn) turn.compositions.push(composition);
    else unassignedCompositions.push(composition);
  }

  return { turns: turns.map((turn) => completeCompositionSteps(turn)), unassignedCompositions };
}

/** The turn's token usage: its newest composition that has one, else its newest assistant message's. */
export function turnTokenUsage(turn: ChatTurn): TokenUsage | null {
  for (let index = turn.compositions.length - 1; index >= 0; index -= 1) {
    const usage = readTokenUsage(turn.compositions[index]?.tokenUsage);
    if (usage) return usage;
  }
  const newestAnswer = turn.assistantMessages[turn.assistantMessages.length - 1];
  return newestAnswer ? readTokenUsage(parseMetadata(newestAnswer).tokenUsage) : null;
}
