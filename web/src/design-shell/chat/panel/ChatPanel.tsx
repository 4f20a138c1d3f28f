// The chat user interface: header, thread, composer with skill chip and attachments, the skill
// menu and host picker, and the clarification dialog. "workbench" is the main window's chat
// module and follows the latest chat; "quick" is the chat window's panel and starts on a new chat.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useLang } from '../../../desktopShell/LanguageProvider';
import { emitPageEvent, pageEvents } from '../../../desktopShell/pageEvents';
import { useCommandHandler, useCommandSystem } from '../../commands/CommandProvider';
import { usePreferences } from '../../settingsHooks';
import { warmLlmToolCapability } from '../llmWarmup';
import { ClarificationCard } from '../parts/ClarificationCard';
import { QuickChatList } from '../parts/QuickChatList';
import { HostPicker } from '../parts/skills/HostPicker';
import { isSkillRunnable } from '../parts/skills/skillLabels';
import { SkillMenu } from '../parts/skills/SkillMenu';
import { useChatController } from '../useChatController';
import { ChatComposer } from './ChatComposer';
import { ChatPanelHeader } from './ChatPanelHeader';
import './ChatPanel.css';
import { ChatThread } from './ChatThread';
import { addToChatInMainWindow } from './chatWindowLinks';
import { desktopHostProductId, readChatHost, writeChatHost } from './chatHost';
import { panelTexts } from './panelTexts';
import { errorText } from './skillState';
import { skillChipText } from './skillChipText';
import { SkillPresetPanel } from './SkillPresetPanel';
import { useAudioSources } from './useAudioSources';
import { useChatSessionNavigation } from './useChatSessionNavigation';
import { useConversationSelection } from './useConversationSelection';
import { useConversationState } from './useConversationState';
import { usePanelSending } from './usePanelSending';
import { useSkillChoice } from './useSkillChoice';

export interface ChatPanelProps {
  variant?: 'workbench' | 'quick';
  active?: boolean;
}

const toast = (message: string) => emitPageEvent(pageEvents.toast, { message });

export function ChatPanel({ variant = 'workbench', active = true }: ChatPanelProps) {
  const paneId = variant === 'quick' ? 'quick' : 'main';
  const { lang, t } = useLang();
  const texts = panelTexts[lang];
  const controller = useChatController({ initialSession: variant === 'quick' ? 'new' : 'latest' });
  const conversation = useConversationState(controller.conversationKey);
  const skill = useSkillChoice(paneId, controller.conversationKey, lang, toast);
  const preferences = usePreferences();
  const [host, setHost] = useState(() => readChatHost(paneId));
  const [menu, setMenu] = useState<'none' | 'skills' | 'host'>('none');
  const [presetOpen, setPresetOpen] = useState(false);
  const [view, setView] = useState<'chat' | 'allChats'>('chat');
  const thread = useRef<HTMLDivElement>(null);

  const workflowRunning = controller.workflowActionPending || controller.workflow?.status === 'running';
  const composerLocked = controller.pendingClarification !== null || controller.clarificationBusy || workflowRunning;
  const attachments = conversation.attachments;
  const trimmed = conversation.draft.text.trim();
  const canSend =
    !controller.isBusy &&
    !controller.compositionBusy &&
    !composerLocked &&
    (attachments.length > 0 || (skill.acceptable && !skill.loading && (trimmed !== '' || skill.canRunEmpty)));
  const sources = useAudioSources(lang, conversation.setAttachments, toast, !composerLocked, active);
  const send = usePanelSending(controller, conversation, skill.binding, skill.consumeOneShot, canSend);
  const selected = useConversationSelection(thread, controller.activeChatId, active);

  // Another conversation starts with closed menus and no drop hint.
  useEffect(() => {
    setMenu('none');
    setPresetOpen(false);
    sources.setDropHint(false);
  }, [controller.conversationKey, sources.setDropHint]);

  const wasActive = useRef(active);
  useEffect(() => {
    if (active && !wasActive.current) void warmLlmToolCapability().catch(() => undefined);
    wasActive.current = active;
  }, [active]);

  const openSkillMenu = useCallback(() => {
    setMenu('skills');
    skill.reloadCatalogue();
  }, [skill]);

  const sessions = controller.sessions;
  const stepSession = (step: number) => {
    const position = sessions.findIndex((session) => session.id === controller.activeChatId);
    const from = position < 0 ? 0 : position;
    const next = sessions[(from + step + sessions.length) % sessions.length];
    if (next) controller.openSession(next.id);
  };
  useCommandHandler('chat.response.stop', { active: () => active, enabled: () => controller.isBusy, run: () => controller.stop() });
  useCommandHandler('chat.request.sendAsSound', {
    active: () => active,
    enabled: () => !composerLocked,
    run: () => {
      const composer = skill.catalogue.find((entry) => entry.id === 'sound_composition');
      if (composer && isSkillRunnable(composer)) void skill.choose(composer);
      else openSkillMenu();
    },
  });
  useCommandHandler('chat.session.previous', { active: () => active, enabled: () => sessions.length > 1 && !controller.isBusy, run: () => stepSession(-1) });
  useCommandHandler('chat.session.next', { active: () => active, enabled: () => sessions.length > 1 && !controller.isBusy, run: () => stepSession(1) });
  const { executeCommand } = useCommandSystem();

  useChatSessionNavigation(
    variant,
    controller.activeChatId,
    sessions.map((session) => session.id),
    controller.openSession,
    controller.startNewChat,
  );

  const shownSession = sessions.find((session) => session.id === controller.activeChatId) ?? null;
  const title = shownSession?.title || t('newChat');
  const messageCount = Math.max(shownSession?.message_count ?? 0, controller.messages.length);
  const busyForActions = controller.isBusy || controller.compositionBusy || controller.clarificationBusy;
  const petName = preferences.data?.pet?.memory?.vxCallName?.trim();
  const assistantName = petName ? petName : 'Quillarby';
  const showTokenUsage = preferences.data?.api?.showTokenUsage !== false;

  const placeholder =
    attachments.length > 0
      ? texts.placeholderAttachments
      : skill.canRunEmpty && (skill.detail?.promptPreset ?? '').trim() !== ''
        ? texts.placeholderPreset
        : skill.canRunEmpty
          ? texts.placeholderDefaults
          : t('composerPlaceholder');

  const chooseHost = (hostId: string) => {
    setMenu('none');
    setHost(hostId);
    writeChatHost(paneId, hostId);
    if (!skill.binding) return;
    const skillHost = skill.detail?.host?.productId ?? skill.entry?.host?.productId;
    if (skillHost !== desktopHostProductId && skillHost !== hostId) skill.clear();
  };
  const menuSkills = skill.catalogue.filter((entry) => {
    const product = entry.host?.productId;
    return product === undefined || product === desktopHostProductId || product === host;
  });

  if (variant === 'quick' && view === 'allChats') {
    return (
      <section className="chat-panel" data-variant={variant}>
        <QuickChatList
          mode="all"
          sessions={sessions}
          onBack={() => setView('chat')}
          onSeeAll={() => setView('allChats')}
          onSelect={(chatId) => {
            controller.openSession(chatId);
            setView('chat');
          }}
        />
      </section>
    );
  }

  return (
    <section className="chat-panel" data-variant={variant}>
      <ChatPanelHeader
        variant={variant}
        title={title}
        messageCount={messageCount}
        hasChat={controller.activeChatId !== null}
        actionsDisabled={busyForActions}
        onOpenHistory={() => setView('allChats')}
        onNewChat={() => controller.startNewChat()}
        onAddToChat={() => {
          if (controller.activeChatId !== null) addToChatInMainWindow(controller.activeChatId).catch((error: unknown) => toast(errorText(error)));
        }}
      />
      <ChatThread ref={thread} controller={controller} lang={lang} variant={variant} assistantName={assistantName} intro={t('chatIntro')} showTokenUsage={showTokenUsage} allSelected={selected} />
      <div className="chat-composer-area">
        {variant === 'quick' && controller.activeChatId === null && !busyForActions && (
          <QuickChatList mode="recent" sessions={sessions} onBack={() => setView('chat')} onSeeAll={() => setView('allChats')} onSelect={(chatId) => controller.openSession(chatId)} />
        )}
        {menu === 'skills' && <SkillMenu skills={menuSkills} lang={lang} catalogUnavailable={skill.catalogueState === 'unavailable'} onClose={() => setMenu('none')} onSelect={(entry) => {
          setMenu('none');
          void skill.choose(entry);
        }} />}
        {menu === 'host' && <HostPicker lang={lang} selected={host} onSelect={chooseHost} onClose={() => setMenu('none')} />}
        <ChatComposer
          lang={lang}
          text={conversation.draft.text}
          placeholder={placeholder}
          attachments={attachments}
          attachmentChip={attachments.length > 0}
          chip={
            skill.binding
              ? {
                  label: skillChipText(skill, lang),
                  tooltip: skill.loadError ?? skill.entry?.availability?.reason ?? '',
                  unusable: skill.unusable,
                  locked: skill.binding.mode === 'locked',
                  presetEnabled: !skill.unusable && skill.detail !== null,
                }
              : null
          }
          locked={composerLocked}
          inputDisabled={controller.pendingClarification !== null || controller.clarificationBusy}
          busy={controller.isBusy}
          loadingSkill={skill.loading}
          canSend={canSend}
          sources={sources}
          onText={conversation.setText}
          onSend={() => void send()}
          onStop={() => void executeCommand('chat.response.stop')}
          onRemoveAttachment={(id) => conversation.setAttachments((current) => current.filter((attachment) => attachment.id !== id))}
          onToggleSkillMenu={() => (menu === 'skills' ? setMenu('none') : openSkillMenu())}
          onToggleHostPicker={() => setMenu((current) => (current === 'host' ? 'none' : 'host'))}
          onSlash={openSkillMenu}
          onToggleLock={skill.toggleLock}
          onEditPreset={() => setPresetOpen(true)}
          onClearSkill={skill.clear}
          onFocus={() => void warmLlmToolCapability().catch(() => undefined)}
        />
        {presetOpen && skill.detail && <SkillPresetPanel detail={skill.detail} lang={lang} onApplied={skill.applyDetail} onClose={() => setPresetOpen(false)} conversationKey={controller.conversationKey} />}
        <p className="chat-composer-footnote">{workflowRunning ? texts.running : t('composerHint')}</p>
      </div>
      {/* The question is a dialog of the chat: it waits while another module is shown. */}
      {active && controller.pendingClarification && (
        <ClarificationCard
          clarification={controller.pendingClarification}
          lang={lang}
          busy={controller.clarificationBusy}
          onSelect={(optionId) => void controller.respondToClarification(optionId)}
          onCancel={() => void controller.cancelClarification()}
        />
      )}
    </section>
  );
}
