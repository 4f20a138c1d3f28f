// The composer: the skill chip, the text input, the attached audio and the toolbar (add audio,
// actions, host, send or stop), with the drop hint while files are dragged over.
import { useRef, type FormEvent, type KeyboardEvent } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import { hostPickerTriggerAttribute } from '../parts/skills/HostPicker';
import { skillMenuTriggerAttribute } from '../parts/skills/SkillMenu';
import { maxAttachments, type AudioAttachment } from './audioAttachments';
import { panelTexts } from './panelTexts';
import { audioInputAccept, type AudioSources } from './useAudioSources';

export interface ChatComposerProps {
  lang: Lang;
  text: string;
  placeholder: string;
  attachments: readonly AudioAttachment[];
  chip: { label: string; tooltip: string; unusable: boolean; locked: boolean; presetEnabled: boolean } | null;
  attachmentChip: boolean;
  locked: boolean;
  inputDisabled: boolean;
  busy: boolean;
  loadingSkill: boolean;
  canSend: boolean;
  sources: AudioSources;
  onText: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
  onRemoveAttachment: (id: string) => void;
  onToggleSkillMenu: () => void;
  onToggleHostPicker: () => void;
  onSlash: () => void;
  onToggleLock: () => void;
  onEditPreset: () => void;
  onClearSkill: () => void;
  onFocus: () => void;
}

export function ChatComposer(props: ChatComposerProps) {
  const { lang, text, attachments, chip, sources, locked } = props;
  const t = panelTexts[lang];
  const fileInput = useRef<HTMLInputElement>(null);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    props.onSend();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === '/' && text === '' && !locked) {
      event.preventDefault();
      props.onSlash();
      return;
    }
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      props.onSend();
    }
  };
  const addAudio = () => {
    if (!sources.openHostDialog()) fileInput.current?.click();
  };

  return (
    <form
      className="chat-composer"
      onSubmit={submit}
      onDragOver={sources.onDragOver}
      onDragLeave={sources.onDragLeave}
      onDrop={sources.onDrop}
      data-pending={locked ? 'true' : undefined}
      data-drop-target={sources.dropHint ? 'true' : undefined}
      aria-busy={props.loadingSkill}
    >
      {props.attachmentChip ? (
        <div className="chat-skill-chip">
          <span className="chat-skill-chip-label">{t.findSimilar}</span>
        </div>
      ) : (
        chip && (
          <div className="chat-skill-chip" data-unavailable={chip.unusable ? 'true' : undefined} title={chip.tooltip || undefined}>
            <span className="chat-skill-chip-label">{chip.label}</span>
            <button type="button" aria-label={chip.locked ? t.unlockSkill : t.lockSkill} title={chip.locked ? t.unlockHint : t.lockHint} aria-pressed={chip.locked} onClick={props.onToggleLock}>
              {chip.locked ? '🔒' : '🔓'}
            </button>
            <button type="button" aria-label={t.editPreset} title={t.editPresetHint} disabled={!chip.presetEnabled} onClick={props.onEditPreset}>
              ✎
            </button>
            <button type="button" aria-label={t.clearSkill} title={t.clearSkill} onClick={props.onClearSkill}>
              ×
            </button>
          </div>
        )
      )}
      <textarea
        className="chat-composer-input"
        value={text}
        placeholder={props.placeholder}
        disabled={props.inputDisabled}
        rows={2}
        onChange={(event) => props.onText(event.target.value)}
        onKeyDown={onKeyDown}
        onFocus={props.onFocus}
      />
      {attachments.length > 0 && (
        <ul className="chat-attachments" aria-label={t.attachedAudio}>
          {attachments.map((attachment) => (
            <li key={attachment.id} className="chat-attachment" title={attachment.path ?? attachment.name}>
              <span className="chat-attachment-name">{attachment.name}</span>
              <button type="button" aria-label={`${t.remove} ${attachment.name}`} onClick={() => props.onRemoveAttachment(attachment.id)}>
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="chat-composer-toolbar">
        <button type="button" aria-label={t.addAudio} title={t.addAudioHint} disabled={locked || attachments.length >= maxAttachments} onClick={addAudio}>
          +
        </button>
        <input
          ref={fileInput}
          type="file"
          hidden
          multiple
          accept={audioInputAccept}
          onChange={(event) => {
            sources.addSources([...(event.target.files ?? [])].map((file) => ({ file })));
            event.target.value = '';
          }}
        />
        <button type="button" aria-label={t.openActions} title={t.actions} disabled={locked} onClick={props.onToggleSkillMenu} {...{ [skillMenuTriggerAttribute]: '' }}>
          /
        </button>
        <button type="button" aria-label={`${t.switchHost}REAPER`} disabled={locked} onClick={props.onToggleHostPicker} {...{ [hostPickerTriggerAttribute]: '' }}>
          REAPER
        </button>
        <span className="chat-composer-spacer" />
        {props.busy ? (
          <button type="button" className="chat-send" onClick={props.onStop}>
            {t.stop}
          </button>
        ) : (
          <button type="submit" className="chat-send" disabled={!props.canSend}>
            {t.send}
          </button>
        )}
      </div>
      {sources.dropHint && <div className="chat-drop-hint">{t.dropHint}</div>}
    </form>
  );
}
