// The chats the chat-open benchmark opens: one of 300 messages (150 turns) and one small chat to
// switch away to, written as a stand-in seed file into `folder`.
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

export const bigChatTitle = 'Three hundred messages';
export const smallChatTitle = 'Small chat';
export const bigChatMessages = 300;

export async function writeChatOpenSeed(folder) {
  const messages = [];
  for (let turn = 0; turn < bigChatMessages / 2; turn += 1) {
    const turnId = `turn-${turn}`;
    messages.push({ role: 'user', message: `request ${turn}: a layered impact with a long metallic tail`, metadata: { turnId } });
    messages.push({
      role: 'assistant',
      message: `answer ${turn}: ${'Found matching sounds in the library and arranged the best candidates. '.repeat(3)}`,
      metadata: { turnId, tokenUsage: { prompt_tokens: 120 + turn, completion_tokens: 40 } },
    });
  }
  const seed = {
    chats: [
      { title: bigChatTitle, messages },
      { title: smallChatTitle, messages: [{ role: 'user', message: 'a short chat', metadata: { turnId: 'turn-small' } }] },
    ],
  };
  const file = join(folder, 'chat-open-seed.json');
  await writeFile(file, JSON.stringify(seed));
  return file;
}

/**
 * In the page: opens `chatId` through the open-chat event and resolves with the milliseconds until
 * its last message is painted (the frame after the last user bubble and answer are in the DOM).
 */
export function timeChatOpenInPage([chatId, lastUserText]) {
  return new Promise((resolve) => {
    const start = performance.now();
    window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } }));
    const check = () => {
      const bubbles = document.querySelectorAll('.chat-user-bubble');
      const last = bubbles[bubbles.length - 1];
      if (last && last.textContent.startsWith(lastUserText) && last.closest('.chat-turn')?.querySelector('.chat-answer-text')) {
        // The frame that paints the thread: resolve at the start of the next one.
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
        return;
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
}
