// The notice shown while result rows are dragged in the page.
import { draggingMessage } from './soundActionMessages';
import './SoundDragOverlay.css';

export function SoundDragOverlay({ count, lang }: { count: number; lang: string }) {
  if (count === 0) return null;
  const zh = lang === 'zh';
  return (
    <div className="sound-drag-overlay" role="status" aria-live="polite">
      <strong>{zh ? `正在拖动 ${count} 个音频` : draggingMessage(count)}</strong>
      <span>
        <b>Playlist</b> — {zh ? '留在应用内，放到左侧 Playlist：将所选音频加入播放列表。' : 'Keep the pointer in the app and drop on a Playlist to add the selected audio.'}
      </span>
      <span>
        <b>REAPER</b> — {zh ? '拖出应用窗口后放到 REAPER：直接插入原始音频文件。' : 'Drag outside the app and drop in REAPER to insert the original audio files.'}
      </span>
    </div>
  );
}
