// The sound events of a turn: the parsed request, the finished composition, and a request that
// needs more before it can go on.
import { summarizeCandidateRoles } from './candidateRoles';
import type { ChatComposition, TimelineStep } from './chatTypes';
import { isVideoComposition, parseComposition, upsertComposition } from './compositionModel';
import { asRecord, finiteNumber, firstPositive, firstText, isRecord, normalized, type JsonRecord } from './jsonReaders';
import { parseSoundIntent, placeholderStep, placeholderTitle, type ChatLanguage } from './stepModel';
import type { TurnController } from './turnController';
import { mergeLiveStep, turnHasServerStage } from './turnEventShared';

const pick = (language: ChatLanguage, en: string, zh: string): string => (language === 'zh' ? zh : en);

interface IntentCounts {
  layerCount: number;
  eventCount: number;
  requested: number;
}

function intentCounts(payload: JsonRecord): IntentCounts {
  const intent = asRecord(payload.intent);
  const events = Array.isArray(intent.events) ? intent.events : [];
  const layerCount = events.reduce<number>((sum, event) => {
    const layers = asRecord(event).layers;
    return sum + (Array.isArray(layers) ? layers.length : (finiteNumber(layers) ?? 0));
  }, 0);
  return { layerCount, eventCount: events.length, requested: Math.trunc(finiteNumber(intent.requestedLayerCount) ?? 0) };
}

function countPhrase(language: ChatLanguage, count: number, layers: boolean, done: boolean): string {
  if (language === 'zh') {
    const unit = layers ? '分层' : '事件';
    return done ? `已完成 ${count} 个声音${unit}的检索与评分。` : `正在为 ${count} 个声音${unit}检索并评分。`;
  }
  const noun = `sound ${layers ? 'layer' : 'event'}${count === 1 ? '' : 's'}`;
  return done ? `Finished searching and scoring ${count} ${noun}.` : `Searching and scoring ${count} ${noun}.`;
}

export function handleSoundIntent(ctl: TurnController, payload: JsonRecord, turnId: string): void {
  const chatId = firstPositive(payload.chatId);
  if (chatId !== null && ctl.state.activeChatId !== null && chatId !== ctl.state.activeChatId) return;
  const language = ctl.deps.language();
  const { step, terminal } = parseSoundIntent(payload);
  const counts = intentCounts(payload);
  const target = Math.max(1, counts.requested, counts.layerCount || counts.eventCount);
  const summary =
    firstText(asRecord(payload.intent).summary, step.detail) || pick(language, 'Finished interpreting the request.', '已完成自然语言需求解析。');
  if (turnId && !turnHasServerStage(ctl, turnId)) {
    mergeLiveStep(ctl, turnId, { ...placeholderStep(language, 'request-intent', 'completed', summary, turnId) });
    const intentStep: TimelineStep = { ...step, turnId, title: placeholderTitle(language, 'sound-intent'), detail: summary };
    mergeLiveStep(ctl, turnId, intentStep);
    if (!terminal) {
      mergeLiveStep(ctl, turnId, placeholderStep(language, 'sound-search', 'running', countPhrase(language, target, counts.layerCount > 0, false), turnId));
    }
  }
  ctl.markTurn(!terminal);
  ctl.update({ activeTurnId: turnId || ctl.state.activeTurnId, compositionBusy: !terminal, status: terminal ? 'ready' : 'thinking' });
}

export function handleSoundComposition(ctl: TurnController, payload: JsonRecord, fallbackTurnId: string): void {
  const parsed = parseComposition(payload);
  if (!parsed || isVideoComposition(parsed)) return;
  const chatId = firstPositive(payload.chatId, parsed.chatId);
  if (chatId !== null && ctl.state.activeChatId !== null && chatId !== ctl.state.activeChatId) return;
  const turnId = fallbackTurnId || firstText(parsed.turnId, parsed.turn_id);
  const composition: ChatComposition = { ...parsed };
  if (!firstText(composition.turnId, composition.turn_id) && turnId) composition.turnId = turnId;
  const sourceMessageId = firstPositive(payload.sourceMessageId, payload.source_message_id);
  if (firstPositive(composition.sourceMessageId, composition.source_message_id) === null && sourceMessageId !== null) {
    composition.sourceMessageId = sourceMessageId;
  }
  ctl.markTurn(false);
  ctl.endOutput();
  ctl.update((state) => ({ compositions: upsertComposition(state.compositions, composition), compositionBusy: false, status: 'ready' }));
  if (!turnId || turnHasServerStage(ctl, turnId)) return;

  const language = ctl.deps.language();
  const counts = intentCounts(payload);
  const roles = summarizeCandidateRoles(composition).totalRoles;
  const requested = counts.requested || Math.trunc(finiteNumber(composition.soundRequest?.requestedLayerCount) ?? 0);
  const count = Math.max(1, roles, requested, counts.layerCount || counts.eventCount || composition.clips.length);
  const summary = firstText(asRecord(payload.intent).summary, payload.summary);
  const intentName = normalized(isRecord(payload.intent) ? payload.intent.intent : undefined) || normalized(composition.soundRequest?.intent);
  const arrangeDetail =
    composition.clips.length === 0
      ? pick(language, 'Search results for each sound role were kept; add a detail to continue.', '已保留各声音角色的检索结果，可补充描述后继续。')
      : intentName === 'find_candidates'
        ? pick(language, 'The sound candidates are ready to audition and replace.', '候选声音已准备好，可以直接试听和替换。')
        : pick(language, 'The sounds are arranged from the parsed request.', '声音位置已按解析结果完成编排。');
  mergeLiveStep(ctl, turnId, placeholderStep(language, 'sound-intent', 'completed', summary, turnId));
  mergeLiveStep(ctl, turnId, placeholderStep(language, 'sound-search', 'completed', countPhrase(language, count, counts.layerCount > 0, true), turnId));
  mergeLiveStep(
    ctl,
    turnId,
    placeholderStep(language, 'sound-rank', 'completed', pick(language, 'Selected the primary sounds and kept quick-replacement candidates.', '已选择首选声音，并保留可快速替换的候选。'), turnId),
  );
  mergeLiveStep(ctl, turnId, placeholderStep(language, 'sound-arrange', 'completed', arrangeDetail, turnId));
}

export function handleSoundIntentClear(ctl: TurnController, payload: JsonRecord, turnId: string): void {
  const language = ctl.deps.language();
  if (turnId) {
    const step =
      normalized(payload.reason) === 'no_results'
        ? placeholderStep(language, 'sound-search', 'needs_input', pick(language, 'Not enough matches; waiting for a search choice.', '没有足够匹配，等待选择新的检索方式。'), turnId)
        : placeholderStep(language, 'request-intent', 'needs_input', pick(language, 'Waiting for one key detail before continuing.', '等待补充关键信息后继续。'), turnId);
    mergeLiveStep(ctl, turnId, step);
  }
  ctl.markTurn(false);
  ctl.update({ compositionBusy: false, status: 'ready' });
}
