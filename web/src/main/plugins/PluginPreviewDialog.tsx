// A plug-in's picture at full size with its editors, upload, capture and add-to-chain.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { useModalDialog } from '../../design-shell/modalDialogs';
import { useLang } from '../../desktopShell';
import type { PluginCard } from './pluginCards';
import { PluginCategoryEditor } from './PluginCategoryEditor';
import { PluginDescriptionEditor } from './PluginDescriptionEditor';
import { PluginScreenshot } from './PluginScreenshot';
import { pick } from './pluginTexts';

const previewTexts = {
  borrowed: { en: 'Preview image from: ', zh: '预览使用同组截图：' },
  stale: { en: 'The plugin file has changed; this screenshot may be outdated.', zh: '插件文件已更新，截图可能已过期。' },
  manualKept: { en: 'Your manual image is preserved. Upload an image to replace it.', zh: '手动截图已保留，上传图片可替换。' },
  original: { en: 'Original size', zh: '原始尺寸' },
  fit: { en: 'Fit to window', zh: '适应窗口' },
  close: { en: 'Close preview', zh: '关闭预览' },
  upload: { en: 'Upload screenshot', zh: '上传截图' },
  capturing: { en: 'Capturing…', zh: '正在截图…' },
  recapture: { en: 'Recapture', zh: '重新截图' },
  capture: { en: 'Capture screenshot', zh: '自动截图' },
  addToChain: { en: 'Add to chain', zh: '添加到效果链' },
  origins: {
    'vst3-snapshot': { en: 'VST3 bundled snapshot', zh: 'VST3 自带截图' },
    'vst3-shared': { en: 'Shared VST3 snapshot', zh: '复用 VST3 截图' },
    'format-shared': { en: 'Shared plugin screenshot', zh: '复用其他格式截图' },
  } as Record<string, { en: string; zh: string }>,
};

export interface PluginPreviewDialogProps {
  plugin: PluginCard;
  onClose: () => void;
  onInsert: () => void;
  onUpload: () => void;
  onCapture?: () => void;
  onCategories?: (categories: string[] | null) => Promise<string[]>;
  onDescription?: (text: string) => Promise<string>;
}

const isTextField = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement && (target.isContentEditable || target.tagName === 'TEXTAREA' || (target.tagName === 'INPUT' && (target as HTMLInputElement).type !== 'checkbox'));

/**
 * A modal dialog's own box (its padding too) is the click target for its backdrop as well: only a
 * click outside the box is one on the backdrop.
 */
export function isBackdropClick(event: MouseEvent<HTMLElement>): boolean {
  if (event.target !== event.currentTarget) return false;
  const box = event.currentTarget.getBoundingClientRect();
  return event.clientX < box.left || event.clientX > box.right || event.clientY < box.top || event.clientY > box.bottom;
}

export function PluginPreviewDialog({ plugin, onClose, onInsert, onUpload, onCapture, onCategories, onDescription }: PluginPreviewDialogProps) {
  const { lang } = useLang();
  const dialog = useRef<HTMLDialogElement>(null);
  const [originalSize, setOriginalSize] = useState(false);

  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) {
      try {
        element.showModal();
      } catch {
        element.setAttribute('open', '');
      }
    }
    return () => element?.close?.();
  }, []);
  // Escape closes the preview alone; the browser's commands stay still behind it.
  useModalDialog(onClose, dialog);

  const shot = plugin.screenshot;
  const borrowed = plugin.sharedScreenshotName !== undefined;
  const manualKept = shot?.source === 'manual' && !borrowed;
  const version = plugin.binaryVersion ? `v${plugin.binaryVersion}` : '';
  const meta = [plugin.maker, onCategories ? '' : plugin.category, plugin.format, version].filter(Boolean).join(' · ');
  const origin = shot ? previewTexts.origins[shot.source] : undefined;
  const footer = [plugin.kind, plugin.source, origin ? pick(lang, origin) : ''].filter(Boolean).join(' · ');
  const busyCapture = plugin.captureStatus === 'queued' || plugin.captureStatus === 'capturing';

  return (
    <dialog
      ref={dialog}
      className="plugin-preview"
      aria-label={plugin.name}
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
      onClick={(event) => isBackdropClick(event) && onClose()}
      onKeyDown={(event) => {
        if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'a' && !isTextField(event.target)) {
          event.preventDefault();
        }
      }}
    >
      <header>
        <div>
          <h2>{plugin.name}</h2>
          {borrowed ? (
            <p>
              {pick(lang, previewTexts.borrowed)}
              {plugin.sharedScreenshotName}
            </p>
          ) : null}
          <p className="plugin-preview-meta" title={[plugin.maker, plugin.format, version].filter(Boolean).join(' · ')}>
            {meta}
          </p>
          {shot?.freshness === 'stale' ? <p className="plugin-preview-warning">{pick(lang, previewTexts.stale)}</p> : null}
          {manualKept ? <p>{pick(lang, previewTexts.manualKept)}</p> : null}
        </div>
        <div className="plugin-preview-controls">
          {shot?.url ? (
            <button type="button" aria-pressed={originalSize} onClick={() => setOriginalSize((value) => !value)}>
              {pick(lang, originalSize ? previewTexts.fit : previewTexts.original)}
            </button>
          ) : null}
          <button type="button" aria-label={pick(lang, previewTexts.close)} onClick={onClose}>
            ×
          </button>
        </div>
      </header>
      <div className="plugin-preview-stage" data-original={originalSize ? 'true' : 'false'}>
        <PluginScreenshot plugin={plugin} original />
      </div>
      {onDescription ? <PluginDescriptionEditor id={plugin.id} description={plugin.description} onSave={onDescription} /> : null}
      {onCategories ? (
        <PluginCategoryEditor categories={plugin.deviceCategories.length > 0 ? plugin.deviceCategories : [plugin.category]} custom={plugin.customCategories} onSave={onCategories} />
      ) : null}
      <footer>
        <span>{footer}</span>
        <button type="button" onClick={onUpload}>
          {pick(lang, previewTexts.upload)}
        </button>
        {onCapture && !manualKept ? (
          <button type="button" disabled={busyCapture} onClick={onCapture}>
            {pick(lang, busyCapture ? previewTexts.capturing : shot?.url ? previewTexts.recapture : previewTexts.capture)}
          </button>
        ) : null}
        <button type="button" onClick={onInsert}>
          {pick(lang, previewTexts.addToChain)}
        </button>
      </footer>
    </dialog>
  );
}
