// A long chat in the workbench's chat panel in Chromium against the stand-in: opening it shows and
// scrolls to its last message at once, the earlier turns follow above without moving the view, and
// scrolling up reaches the first turn.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { bigChatMessages, bigChatTitle, smallChatTitle, writeChatOpenSeed } from '../bench/chatOpenSeed.mjs';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint } from './harness/index.mjs';

const bigChatTurns = bigChatMessages / 2;

async function sessionsOf(sidecar) {
  const answer = await fetch(`http://127.0.0.1:${sidecar.port}/chat/sessions`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
  const body = await answer.json();
  return Array.isArray(body) ? body : body.sessions;
}

/**
 * In the page: opens `chatId` and, in the commit that first shows it, reads what the thread shows;
 * then scrolls `scrollUp` pixels up and notes where the bubble at the top of the view stands.
 */
function openAndLook([chatId, scrollUp]) {
  return new Promise((resolve) => {
    const thread = document.querySelector('.chat-thread');
    const observer = new MutationObserver(() => {
      const bubbles = [...thread.querySelectorAll('.chat-user-bubble')];
      if (!bubbles.at(-1)?.textContent.startsWith('request 149:')) return;
      observer.disconnect();
      const atEnd = Math.abs(thread.scrollHeight - thread.clientHeight - thread.scrollTop) <= 1;
      const last = bubbles.at(-1).getBoundingClientRect();
      const view = thread.getBoundingClientRect();
      thread.scrollTop -= scrollUp;
      const top = thread.getBoundingClientRect().top;
      const anchor = bubbles.find((bubble) => bubble.getBoundingClientRect().bottom > top);
      resolve({
        firstShown: bubbles.length,
        atEnd,
        lastInView: last.bottom <= view.bottom + 1 && last.top >= view.top - 1,
        anchorText: anchor.textContent,
        anchorTop: anchor.getBoundingClientRect().top - top,
      });
    });
    observer.observe(thread, { childList: true, subtree: true });
    window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } }));
  });
}

const bubbleTexts = (page) => page.$$eval('.chat-user-bubble', (nodes) => nodes.map((node) => node.textContent));

describe('a long chat in the chat panel', { timeout: 180000 }, () => {
  let folder;
  let sidecar;
  let browser;
  let page;
  let big;
  let small;

  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'quillarby-long-chat-'));
    sidecar = await startSidecar({ library: null, args: [`--test-chat-seed=${await writeChatOpenSeed(folder)}`] });
    const sessions = await sessionsOf(sidecar);
    big = sessions.find((session) => session.title === bigChatTitle).id;
    small = sessions.find((session) => session.title === smallChatTitle).id;
    browser = await launchWithEndpoint(switchableEndpoint(sidecar));
    page = await openWorkbench(browser.context, '/index.html?module=chat');
    await page.waitForSelector('.chat-composer-input');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  const openSmall = async () => {
    await page.evaluate((chatId) => window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId } })), small);
    await page.waitForFunction(() => document.querySelector('.chat-panel-title')?.textContent === 'Small chat');
  };

  for (const [name, read] of [
    ['first open', 'first'],
    ['open again', 'again'],
  ]) {
    it(`shows and scrolls to the last message at once, then every turn above in order (${name})`, async () => {
      await openSmall();
      const look = await page.evaluate(openAndLook, [big, 0]);
      assert.ok(look.firstShown < bigChatTurns, `the first commit showed ${look.firstShown} turns (${read})`);
      assert.equal(look.atEnd, true, 'the thread is scrolled to its end');
      assert.equal(look.lastInView, true, 'the last message is in view');
      await eventually(async () => (await bubbleTexts(page)).length === bigChatTurns, 'every turn of the long chat');
      const texts = await bubbleTexts(page);
      assert.deepEqual(
        texts.map((text) => Number(/^request (\d+):/.exec(text)?.[1])),
        Array.from({ length: bigChatTurns }, (_, index) => index),
      );
      assert.equal(
        await page.$eval('.chat-thread', (thread) => Math.abs(thread.scrollHeight - thread.clientHeight - thread.scrollTop) <= 1),
        true,
        'the view stays at the end while the earlier turns come in',
      );
    });
  }

  it('keeps the view where the user scrolled while the earlier turns come in, and reaches the first turn', async () => {
    await openSmall();
    const look = await page.evaluate(openAndLook, [big, 300]);
    assert.ok(look.firstShown < bigChatTurns, `the first commit showed ${look.firstShown} turns`);
    await eventually(async () => (await bubbleTexts(page)).length === bigChatTurns, 'every turn of the long chat');
    const after = await page.evaluate((text) => {
      const thread = document.querySelector('.chat-thread');
      const bubble = [...thread.querySelectorAll('.chat-user-bubble')].find((node) => node.textContent === text);
      return bubble.getBoundingClientRect().top - thread.getBoundingClientRect().top;
    }, look.anchorText);
    assert.ok(Math.abs(after - look.anchorTop) <= 2, `the bubble at the top of the view moved from ${look.anchorTop} to ${after}`);

    const first = await page.evaluate(async () => {
      const thread = document.querySelector('.chat-thread');
      // Turns out of view are laid out as they scroll in: scroll up until the top stays the top.
      for (let step = 0; step < 50 && thread.scrollTop > 0; step += 1) {
        thread.scrollTop = 0;
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      }
      const bubble = thread.querySelector('.chat-user-bubble');
      const box = bubble.getBoundingClientRect();
      const view = thread.getBoundingClientRect();
      return { text: bubble.textContent, inView: box.top >= view.top && box.bottom <= view.bottom };
    });
    assert.match(first.text, /^request 0:/);
    assert.equal(first.inView, true);
  });
});
