// Under an answer whose video job needs a model installed or repaired: a way to the tools module,
// or, where no module handles that (the chat window), the main window's tools.
import { useState } from 'react';
import type { Lang } from '../../../desktopShell/LanguageProvider';
import { openToolsInMainWindow } from '../../../desktopShell/openToolsInMainWindow';
import { isRecord } from '../jsonReaders';
import { useCommandSystem } from '../../commands/CommandProvider';
import { panelTexts } from './panelTexts';

const videoPackages = new Set(['video-qwen3-vl-4b-q4km', 'video-ocr-ppocr']);
const videoActions = new Set(['install', 'repair']);

/** True when the metadata's video job asks for a video model to be installed or repaired. */
export function needsVideoResource(metadata: Record<string, unknown>): boolean {
  const job = metadata.videoSoundJob;
  if (!isRecord(job) || !isRecord(job.requiredResource)) return false;
  const { packageId, action } = job.requiredResource;
  return typeof packageId === 'string' && videoPackages.has(packageId) && typeof action === 'string' && videoActions.has(action);
}

export function VideoResourceNotice({ lang }: { lang: Lang }) {
  const t = panelTexts[lang];
  const { executeCommand } = useCommandSystem();
  const [unreachable, setUnreachable] = useState(false);
  const open = async () => {
    if (await executeCommand('app.module.tools.open')) return;
    try {
      await openToolsInMainWindow();
    } catch {
      setUnreachable(true);
    }
  };
  return (
    <div className="chat-video-notice">
      <button type="button" onClick={() => void open()}>
        {t.manageModels}
      </button>
      {unreachable && <p role="note">{t.openToolsNote}</p>}
    </div>
  );
}
