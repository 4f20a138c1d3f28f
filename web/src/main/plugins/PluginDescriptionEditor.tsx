// The user's description of a plug-in, optionally written by the sidecar's AI service.
import { useEffect, useRef, useState } from 'react';
import { ApiError, useLang } from '../../desktopShell';
import type { UiLanguage } from './pluginCategories';
import { suggestPluginDescription } from './pluginsApi';
import { fill, pick } from './pluginTexts';

export const descriptionLimit = 2000;

const editorTexts = {
  title: { en: 'Plugin description', zh: '插件描述' },
  placeholder: { en: 'Describe what it does, suitable sounds, and where you like to use it…', zh: '描述插件的用途、适合的声音，以及你喜欢用在什么地方…' },
  generating: { en: 'Generating…', zh: '正在生成…' },
  generated: { en: 'Generated text added. Save to keep it.', zh: '已填入生成内容，保存后生效。' },
  generate: { en: 'Generate with AI', zh: 'AI 生成' },
  cancel: { en: 'Cancel generation', zh: '取消生成' },
  discard: { en: 'Discard changes', zh: '取消修改' },
  save: { en: 'Save', zh: '保存' },
  saving: { en: 'Saving…', zh: '保存中…' },
  restart: { en: 'Restart the app to load plugin descriptions. Your input is unchanged.', zh: '请重启 App 以加载插件描述功能。当前输入已保留。' },
  notConfigured: { en: 'Configure the API, model, and key in Preferences → AI / LLM.', zh: '请在偏好设置的 AI / 大模型中配置 API、模型和密钥。' },
  authFailed: { en: 'The API key is invalid or expired. Update it in Preferences.', zh: 'API 密钥无效或已过期，请在偏好设置中更新。' },
  rateLimited: { en: 'The AI service is rate limited. Try again later.', zh: 'AI 服务请求过多，请稍后重试。' },
  generationFailed: { en: 'Generation failed. Check the AI connection and try again.', zh: '生成失败，请检查 AI 连接后重试。' },
  saveFailed: { en: 'Could not save the description. Please retry.', zh: '描述未能保存，请重试。' },
};

const featureMissing = (error: unknown): boolean => error instanceof ApiError && (error.status === 404 || error.status === 405);

export function generationErrorText(error: unknown, lang: UiLanguage): string {
  if (featureMissing(error)) return pick(lang, editorTexts.restart);
  const message = error instanceof Error ? error.message : String(error);
  if (message.includes('ai_not_configured')) return pick(lang, editorTexts.notConfigured);
  if (message.includes('ai_auth_failed')) return pick(lang, editorTexts.authFailed);
  if (message.includes('ai_rate_limited')) return pick(lang, editorTexts.rateLimited);
  return pick(lang, editorTexts.generationFailed);
}

export interface PluginDescriptionEditorProps {
  id: string;
  description: string;
  onSave: (text: string) => Promise<string>;
}

export function PluginDescriptionEditor({ id, description, onSave }: PluginDescriptionEditorProps) {
  const { lang } = useLang();
  const [saved, setSaved] = useState(description);
  const [text, setText] = useState(description);
  const [saving, setSaving] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [generated, setGenerated] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef<AbortController | null>(null);

  useEffect(() => {
    setSaved(description);
    setText(description);
  }, [description, id]);
  useEffect(() => () => generation.current?.abort(), []);

  const stopGenerating = () => {
    generation.current?.abort();
    generation.current = null;
    setGenerating(false);
  };

  const generate = async () => {
    if (generating) {
      stopGenerating();
      return;
    }
    const controller = new AbortController();
    generation.current?.abort();
    generation.current = controller;
    setGenerating(true);
    setGenerated(false);
    setError(null);
    try {
      const answer = await suggestPluginDescription(id, text, lang, controller.signal);
      if (generation.current !== controller) return;
      setText(answer.description.slice(0, descriptionLimit));
      setGenerated(true);
    } catch (failure) {
      if (generation.current !== controller || controller.signal.aborted) return;
      setError(generationErrorText(failure, lang));
    } finally {
      if (generation.current === controller) {
        generation.current = null;
        setGenerating(false);
      }
    }
  };

  const save = async () => {
    if (saving) return;
    setSaving(true);
    setError(null);
    try {
      const answer = await onSave(text);
      setSaved(answer);
      setText(answer);
      setGenerated(false);
    } catch (failure) {
      setError(featureMissing(failure) ? pick(lang, editorTexts.restart) : pick(lang, editorTexts.saveFailed));
    } finally {
      setSaving(false);
    }
  };

  const discard = () => {
    stopGenerating();
    setText(saved);
    setGenerated(false);
    setError(null);
  };

  const label = pick(lang, editorTexts.title);
  return (
    <details className="plugin-editor" open>
      <summary>{label}</summary>
      <textarea
        aria-label={label}
        maxLength={descriptionLimit}
        rows={4}
        placeholder={pick(lang, editorTexts.placeholder)}
        value={text}
        disabled={saving || generating}
        onChange={(event) => {
          setText(event.target.value);
          setGenerated(false);
          setError(null);
        }}
      />
      <div className="plugin-editor-status">
        {generating ? pick(lang, editorTexts.generating) : error ? <span role="alert">{error}</span> : generated ? pick(lang, editorTexts.generated) : null}
      </div>
      <div className="plugin-editor-actions">
        <button type="button" disabled={saving} onClick={() => void generate()}>
          {pick(lang, generating ? editorTexts.cancel : editorTexts.generate)}
        </button>
        <span className="plugin-editor-count">{fill('{length} / 2000', { length: text.length })}</span>
        <button type="button" disabled={saving || (!generating && text === saved)} onClick={discard}>
          {pick(lang, editorTexts.discard)}
        </button>
        <button type="button" disabled={saving || generating || text === saved} onClick={() => void save()}>
          {pick(lang, saving ? editorTexts.saving : editorTexts.save)}
        </button>
      </div>
    </details>
  );
}
