// Test-only page: the chat panel's smaller parts on their own. `?part=` picks what shows: "cards"
// (the smart-search cards, against the stand-in's preview player), "clarification", "skills" (the
// skill menu and the host picker), "preset" (the prompt-preset editor) or "quick" (the quick-chat
// lists). `window.chatPartsProbe` sets the cards' result and plays as another preview owner.
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import {
  ChatAudioPreview,
  ClarificationCard,
  HostPicker,
  QuickChatList,
  SkillMenu,
  SkillPresetEditor,
  TypewriterText,
  type SmartSearchResult,
} from '../../src/design-shell/chat/parts';
import type { SkillCatalogEntry, SkillDetail, SkillProfileRevision } from '../../src/design-shell/chat';
import { fetchPreviewStatus, nextPreviewCommandId, playPreview, type AudioPreviewOwner } from '../../src/design-shell/sound';
import '../../src/design-shell/design-shell.css';

const params = new URLSearchParams(window.location.search);
const part = params.get('part') ?? 'cards';
const lang = params.get('lang') === 'zh' ? 'zh' : 'en';

let showResult: (result: SmartSearchResult) => void = () => undefined;
const otherOwnerSlot = { current: 0 };

const chatPartsProbe = {
  show: (result: SmartSearchResult) => showResult(result),
  /** Plays a file as another owner of the page, as the sound library's transport would. */
  playAs: async (owner: AudioPreviewOwner, path: string) => {
    const status = await playPreview({ owner, path, startSeconds: 0, endSeconds: null, commandId: nextPreviewCommandId(otherOwnerSlot) });
    return { owner: status.owner, state: status.state };
  },
  status: async () => {
    const status = await fetchPreviewStatus();
    return { owner: status.owner, state: status.state, commandId: status.commandId };
  },
};

declare global {
  interface Window {
    chatPartsProbe?: typeof chatPartsProbe;
  }
}

const sampleSkills: SkillCatalogEntry[] = [
  {
    id: 'sound_composition',
    versionId: 'v3',
    version: '3.1.0',
    name: 'Sound composition',
    description: 'Layers sounds into one effect',
    interface: { displayName: { en: 'Compose a sound', zh: '合成声音' }, shortDescription: { en: 'Layer library sounds into a new effect', zh: '把音效库中的声音叠成新音效' } },
    host: { productId: 'com.cockos.reaper', displayName: 'REAPER' },
    source: { kind: 'native' },
  },
  {
    id: 'create_variations',
    versionId: 'v1',
    version: '1.0.0',
    name: 'Variations',
    description: 'Makes variations of a sound',
    interface: { displayName: { en: 'Create variations', zh: '生成变体' } },
    source: { kind: 'native_fork' },
  },
  {
    id: 'loudness_fix',
    versionId: 'v2',
    version: '0.9.0',
    name: 'Loudness fix',
    description: 'Evens out loudness across a folder',
    source: { kind: 'user', label: 'Studio' },
    lifecycle: { status: 'in_review' },
  },
  {
    id: 'video_sync',
    versionId: 'v1',
    version: '0.2.0',
    name: 'Video sync',
    description: 'Places sounds on video cuts',
    source: { kind: 'marketplace' },
    availability: { status: 'unavailable', reason: 'Needs the video module' },
  },
];

const presetSkill: SkillDetail = { ...(sampleSkills[0] as SkillCatalogEntry), profileRevisionId: 'rev-2' };
const presetRevisions: SkillProfileRevision[] = [
  { id: 'rev-1', skillId: 'sound_composition', baseVersionId: 'v3', presetId: 'p-1', presetName: 'Punchy impacts', promptPreset: 'Favour short, punchy transients.', defaultParameters: {}, resolverVersion: 1 },
  { id: 'rev-2', skillId: 'sound_composition', baseVersionId: 'v3', presetId: 'p-2', presetName: 'Soft ambience', promptPreset: 'Keep layers soft and airy; avoid hard attacks and keep the tail long.', defaultParameters: {}, resolverVersion: 1 },
];

const minutesAgo = (minutes: number) => new Date(Date.now() - minutes * 60_000).toISOString();
const quickSessions = [
  { id: 4, title: 'Footsteps on gravel', updated_at: minutesAgo(0.2) },
  { id: 7, title: 'Sci-fi door variations', updated_at: minutesAgo(12) },
  { id: 9, title: 'Thunder layers for the storm scene', updated_at: minutesAgo(60 * 5) },
  { id: 2, title: 'Rain on a tin roof', updated_at: minutesAgo(60 * 24 * 3) },
];

function Cards() {
  const [result, setResult] = useState<SmartSearchResult | null>(null);
  useEffect(() => {
    showResult = setResult;
  }, []);
  if (!result) return null;
  return (
    <div style={{ width: 560 }}>
      <p style={{ margin: '0 0 10px', fontSize: 13 }}>
        <TypewriterText text={`Here are sounds for “${result.query}”.`} animate={false} />
      </p>
      <ChatAudioPreview result={result} lang={lang} />
    </div>
  );
}

function Probe() {
  const [closed, setClosed] = useState(0);
  const noop = () => setClosed((count) => count + 1);
  return (
    <div className="design-shell" data-theme="dark" data-closed={closed} style={{ display: 'block', height: 'auto', minHeight: '100vh', padding: 24, boxSizing: 'border-box' }}>
      <div className="ds-workbench" style={{ display: 'block', overflow: 'visible', color: 'var(--ds-text)', fontFamily: 'var(--ds-font)' }}>
        {part === 'cards' ? <Cards /> : null}
        {part === 'skills' ? (
          <div style={{ display: 'flex', gap: 24, alignItems: 'flex-start' }}>
            <div style={{ width: 420 }}>
              <SkillMenu skills={sampleSkills} lang={lang} onSelect={noop} onClose={noop} catalogUnavailable={false} />
            </div>
            <HostPicker lang={lang} selected="com.cockos.reaper" onSelect={noop} onClose={noop} />
          </div>
        ) : null}
        {part === 'quick' ? (
          <div style={{ display: 'flex', gap: 24 }}>
            <div style={{ width: 300 }}>
              <QuickChatList mode="recent" sessions={quickSessions} onBack={noop} onSeeAll={noop} onSelect={noop} />
            </div>
            <div style={{ width: 300 }}>
              <QuickChatList mode="all" sessions={quickSessions} onBack={noop} onSeeAll={noop} onSelect={noop} />
            </div>
          </div>
        ) : null}
        <button type="button">Composer</button>
      </div>
      {part === 'clarification' ? (
        <ClarificationCard
          clarification={{
            id: 'clar-1',
            chatId: 1,
            turnId: 't-1',
            question: 'No sounds matched “metal door creak”. How should I go on?',
            reason: 'no_result',
            sourceText: 'Find a metal door creak with a long tail',
            options: [
              { id: 'broaden', label: 'Broaden the search', description: 'Look for any door creak, then filter by material' },
              { id: 'similar', label: 'Search similar sounds', description: 'Start from the closest match in the library' },
            ],
            allowCustom: false,
          }}
          lang={lang}
          busy={params.get('busy') === '1'}
          onSelect={noop}
          onCancel={noop}
        />
      ) : null}
      {part === 'preset' ? (
        <SkillPresetEditor
          skill={presetSkill}
          lang={lang}
          saving={false}
          revisions={presetRevisions}
          revisionsLoading={false}
          error={null}
          onSave={noop}
          onApply={noop}
          onClose={noop}
        />
      ) : null}
    </div>
  );
}

window.chatPartsProbe = chatPartsProbe;
const root = document.getElementById('root');
if (root) createRoot(root).render(<Probe />);
