// The chat panel in Chromium on the built pages against the stand-in sidecar: a turn from the
// composer to the streamed answer, a clarification, the attachment rules, drafts per chat, one-shot
// and locked skills, select-all and copy; the chat window page and the links between the windows.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import {
  buildTestPages,
  distDir,
  eventually,
  installHostShim,
  launchChromium,
  launchWithEndpoint,
  openWorkbench,
  pageOrigin,
  servePages,
  startSidecar,
  switchableEndpoint,
} from './harness/index.mjs';

const seedFile = fileURLToPath(new URL('./fixtures/chatSeed.json', import.meta.url));

const composer = '.chat-composer-input';
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent.trim()));
const toastText = (page) => page.$eval('.ds-toast', (node) => node.textContent.trim()).catch(() => null);

/** Drops browser files with these names on the composer. */
const dropFiles = (page, names) =>
  page.evaluate((fileNames) => {
    const transfer = new DataTransfer();
    for (const name of fileNames) transfer.items.add(new File(['RIFF'], name, { lastModified: 1 }));
    const form = document.querySelector('.chat-composer');
    form.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    form.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, names);

async function sessionsOf(sidecar) {
  const answer = await fetch(`http://127.0.0.1:${sidecar.port}/chat/sessions`, { headers: { Authorization: `Bearer ${sidecar.token}` } });
  const body = await answer.json();
  return Array.isArray(body) ? body : body.sessions;
}

describe('chat panel in the workbench', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;

  before(async () => {
    sidecar = await startSidecar({ args: [`--test-chat-seed=${seedFile}`] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar));
    page = await openWorkbench(browser.context, '/index.html?module=chat');
    await page.waitForSelector(composer);
    // The workbench panel first follows the latest chat.
    await page.waitForSelector('.chat-user-bubble');
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  async function newChat() {
    // The new-chat shortcut works outside text fields.
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Control+KeyN');
    await eventually(async () => (await texts(page, '.chat-user-bubble')).length === 0 && (await page.textContent('.chat-panel-title')).trim() === 'New Chat', 'an empty new chat');
  }

  it('sends a turn from the composer and shows the streamed answer under the user bubble', async () => {
    await newChat();
    await page.fill(composer, 'heavy wooden door slam');
    await page.press(composer, 'Enter');
    await eventually(async () => (await texts(page, '.chat-user-bubble')).includes('heavy wooden door slam'), 'the user bubble');
    const answers = await eventually(async () => {
      const shown = await texts(page, '.chat-turn .chat-answer-text');
      return shown.length > 0 && shown;
    }, 'the answer');
    assert.ok(answers[0].length > 0);
    assert.equal(await page.inputValue(composer), '', 'the draft is cleared once the turn is accepted');
    await eventually(async () => (await page.textContent('.chat-panel-count')).trim() === '2 messages', 'the count badge');
  });

  it('asks a clarification in its dialog and goes on with the chosen option', async () => {
    await newChat();
    // One word that several demo sounds match: the stand-in asks which one was meant.
    await page.fill(composer, 'wav');
    await page.press(composer, 'Enter');
    const dialog = await page.waitForSelector('[role="dialog"].ds-clarification');
    assert.equal(await page.isDisabled(composer), true, 'the composer is locked while the question is open');
    await dialog.$eval('[role="radio"]', (option) => option.click());
    await page.waitForSelector('[role="dialog"].ds-clarification', { state: 'detached' });
    await eventually(async () => (await texts(page, '.chat-turn .chat-answer-text')).length > 0, 'the answer after the clarification');
    await eventually(async () => !(await page.isDisabled(composer)), 'the composer unlocked');
  });

  it('shows a question restored at start-up only where the chat is shown', async () => {
    await newChat();
    await page.fill(composer, 'wav');
    await page.press(composer, 'Enter');
    await page.waitForSelector('[role="dialog"].ds-clarification');
    // Start again on the sound library: the chat panel follows the chat and restores its open question.
    await page.goto(page.url().replace(/\?.*$/, '?module=sound_library'));
    await eventually(async () => (await page.locator('.ds-module-cache').getAttribute('data-active-module')) === 'sound_library', 'the sound library');
    await eventually(async () => (await texts(page, '.chat-user-bubble')).includes('wav'), 'the restored chat behind the sound library');
    await eventually(async () => (await page.locator('.chat-composer-input').isDisabled()), 'the composer locked by the open question');
    assert.equal(await page.locator('[role="dialog"].ds-clarification').count(), 0, 'no dialog over the sound library');
    assert.equal(await page.locator('.ds-workbench[inert]').count(), 0, 'the workbench stays usable');
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press('Control+Digit1');
    const dialog = await page.waitForSelector('[role="dialog"].ds-clarification');
    await dialog.$eval('[role="radio"]', (option) => option.click());
    await page.waitForSelector('[role="dialog"].ds-clarification', { state: 'detached' });
    await eventually(async () => !(await page.isDisabled(composer)), 'the composer unlocked');
  });

  it('keeps the attachment rules: audio only, each file once, at most 8', async () => {
    await newChat();
    await dropFiles(page, ['notes.txt', 'kick.wav']);
    assert.deepEqual(await texts(page, '.chat-attachment-name'), ['kick.wav']);
    assert.equal(await toastText(page), 'Only audio files are supported.');

    await dropFiles(page, ['kick.wav']);
    assert.deepEqual(await texts(page, '.chat-attachment-name'), ['kick.wav']);

    await dropFiles(page, Array.from({ length: 10 }, (_, index) => `take-${index}.wav`));
    const names = await texts(page, '.chat-attachment-name');
    assert.equal(names.length, 8);
    assert.deepEqual(names.slice(0, 2), ['kick.wav', 'take-0.wav']);
    assert.equal(await toastText(page), 'Add up to 8 audio files per message.');
    assert.equal(await page.textContent('.chat-skill-chip-label'), 'Find similar audio');
    assert.equal(await page.getAttribute(composer, 'placeholder'), 'Leave empty to find similar audio');

    while ((await page.$$('.chat-attachment button')).length > 0) await page.click('.chat-attachment button');
  });

  it('keeps a draft per chat across a chat switch', async () => {
    const sessions = await sessionsOf(sidecar);
    const door = sessions.find((session) => session.title === 'Heavy door');
    const rain = sessions.find((session) => session.title === '雨声');
    const open = (chatId) => page.evaluate((id) => window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId: id } })), chatId);
    await open(door.id);
    await eventually(async () => (await page.textContent('.chat-panel-title')).trim() === 'Heavy door', 'the door chat');
    await page.fill(composer, 'a draft for the door');
    await open(rain.id);
    await eventually(async () => (await page.textContent('.chat-panel-title')).trim() === '雨声', 'the rain chat');
    assert.equal(await page.inputValue(composer), '');
    await open(door.id);
    await eventually(async () => (await page.inputValue(composer)) === 'a draft for the door', 'the door draft back');
    await page.fill(composer, '');
  });

  async function chooseComposerSkill() {
    await page.focus(composer);
    await page.keyboard.type('/');
    assert.equal(await page.inputValue(composer), '', '"/" in an empty composer opens the menu instead of typing');
    const item = await page.waitForSelector('[role="menuitem"]:has-text("Sound composition"), [role="option"]:has-text("Sound composition")');
    await item.click();
    await eventually(async () => (await page.textContent('.chat-skill-chip-label').catch(() => '')).startsWith('Sound composition'), 'the skill chip');
  }

  it('drops a one-shot skill once the turn is accepted and keeps a locked one', async () => {
    await newChat();
    await chooseComposerSkill();
    await page.fill(composer, 'compose a door slam');
    await page.press(composer, 'Enter');
    await page.waitForSelector('.chat-skill-chip-label', { state: 'detached' });

    await eventually(async () => !(await page.$('.chat-send:has-text("Stop")')), 'the first turn done', 60000);
    await chooseComposerSkill();
    await page.click('button[aria-label="Lock Skill"]');
    await page.fill(composer, 'compose a window creak');
    await page.press(composer, 'Enter');
    await eventually(async () => (await texts(page, '.chat-user-bubble')).includes('compose a window creak'), 'the second turn');
    await eventually(async () => (await page.inputValue(composer)) === '', 'the draft cleared');
    assert.match(await page.textContent('.chat-skill-chip-label'), /^Sound composition/);
    await eventually(async () => !(await page.$('.chat-send:has-text("Stop")')), 'the second turn done', 60000);
    await page.click('button[aria-label="Clear Skill"]');
    assert.equal(await page.$('.chat-skill-chip-label'), null);
  });

  it('selects all conversation text as a highlight and copies it as plain text', async () => {
    const sessions = await sessionsOf(sidecar);
    const door = sessions.find((session) => session.title === 'Heavy door');
    await page.evaluate((id) => window.dispatchEvent(new CustomEvent('quillarby:open-chat', { detail: { chatId: id } })), door.id);
    await eventually(async () => (await texts(page, '.chat-user-bubble')).includes('a heavy wooden door slam'), 'the door chat');
    await page.click('.chat-panel-count');
    await page.keyboard.press('Control+KeyA');
    await eventually(() => page.$('.chat-thread[data-chat-all-selected="true"]'), 'the thread marked selected');
    const highlighted = await page.evaluate(() => CSS.highlights.get('chat-text-selection')?.size ?? 0);
    assert.ok(highlighted >= 2, `ranges: ${highlighted}`);
    assert.equal(await page.evaluate(() => window.getSelection().toString()), '', 'no native selection');
    const copied = await page.evaluate(() => {
      const transfer = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent('copy', { clipboardData: transfer, bubbles: true, cancelable: true }));
      return transfer.getData('text/plain');
    });
    assert.ok(copied.includes('a heavy wooden door slam\n\n'), copied);
    assert.ok(copied.includes('Here is a layered door slam.'), copied);
    assert.ok(!copied.includes('Send'), 'buttons are not copied');
    await page.keyboard.press('Escape');
    await eventually(async () => !(await page.$('.chat-thread[data-chat-all-selected="true"]')), 'the selection ended');
    assert.equal(await page.evaluate(() => CSS.highlights.has('chat-text-selection')), false);
  });

  it('toasts a failed chat window command once, without doubling its prefix', async () => {
    for (const [error, shown] of [
      ['Unable to open Quillarby Chat: window lock unavailable.', 'Unable to open Quillarby Chat: window lock unavailable.'],
      ['Quillarby Chat window configuration is unavailable.', 'Unable to open Quillarby Chat: Quillarby Chat window configuration is unavailable.'],
    ]) {
      browser.host.setCommand('open_chat_window', () => {
        throw new Error(error);
      });
      await page.evaluate(() => document.activeElement?.blur());
      await page.focus('.ds-brand');
      await page.keyboard.press('Enter');
      await eventually(async () => (await toastText(page)) === shown, `the toast for ${error}`);
    }
  });
});

describe('chat window page and the links between the windows', { timeout: 180000 }, () => {
  let sidecar;
  let browser;

  before(async () => {
    sidecar = await startSidecar({ args: [`--test-chat-seed=${seedFile}`] });
    browser = await launchChromium();
    await servePages(browser.context, { roots: [await buildTestPages(), distDir] });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  it('shows the quick panel on a new chat with the recent chats and the window toolbar', async () => {
    const page = await browser.context.newPage();
    await installHostShim(page, { windowLabel: 'chat', commands: { get_sidecar_endpoint: () => ({ port: sidecar.port, token: sidecar.token }) } });
    await page.goto(`${pageOrigin}/chat.html`);
    await page.waitForSelector('.chat-window-shell .chat-panel[data-variant="quick"]');
    assert.equal(await page.getAttribute('.chat-window-shell', 'data-theme'), 'dark');
    assert.ok(await page.$('[aria-label="Chat window toolbar"] button[aria-label="Close window"]'));
    await eventually(async () => (await texts(page, '.ds-quick-chats button')).some((text) => text.includes('Heavy door')), 'the recent chats');
    assert.deepEqual(await texts(page, '.chat-user-bubble'), [], 'no chat is shown yet');

    await page.evaluate(() => new BroadcastChannel('quillarby:appearance').postMessage({ theme: 'light' }));
    const other = await browser.context.newPage();
    await other.goto(`${pageOrigin}/e2e/pages/chatLinks.html`);
    await other.evaluate(() => new BroadcastChannel('quillarby:appearance').postMessage({ theme: 'light' }));
    await eventually(async () => (await page.getAttribute('.chat-window-shell', 'data-theme')) === 'light', 'the theme followed');
    await other.close();
    await page.close();
  });

  it('opens chat.html as a pop-up in a plain browser and asks its opener to show a chat', async () => {
    const main = await browser.context.newPage();
    await installHostShim(main, { commands: { get_sidecar_endpoint: () => ({ port: sidecar.port, token: sidecar.token }) } });
    await main.addInitScript(() => localStorage.setItem('quillarby.bridgeSetup.dismissed', 'true'));
    await main.goto(`${pageOrigin}/index.html?module=sound_library`);

    // A plain page opened by the main window: no host, so the links go through the browser.
    const [links] = await Promise.all([main.waitForEvent('popup'), main.evaluate(() => window.open('/e2e/pages/chatLinks.html', 'links'))]);
    await links.waitForFunction(() => window.chatLinksProbe !== undefined);

    // The main window without a host opens the chat window as a named pop-up.
    const plainMain = await browser.context.newPage();
    await plainMain.goto(`${pageOrigin}/index.html?module=sound_library`);
    await plainMain.focus('.ds-brand');
    const [chatWindow] = await Promise.all([plainMain.waitForEvent('popup'), plainMain.keyboard.press('Enter')]);
    assert.equal(new URL(chatWindow.url()).pathname, '/chat.html');
    assert.equal(await chatWindow.evaluate(() => window.name), 'chat');
    await chatWindow.close();
    await plainMain.close();
    assert.deepEqual(await links.evaluate(() => window.chatLinksProbe.openChatWindow().then((outcome) => outcome.ok)), true);

    const door = (await sessionsOf(sidecar)).find((session) => session.title === 'Heavy door');
    assert.deepEqual(await links.evaluate((id) => window.chatLinksProbe.addToChatInMainWindow(id), door.id), { ok: true, value: null });
    await eventually(async () => ((await main.textContent('.chat-panel-title').catch(() => '')) ?? '').trim() === 'Heavy door', 'the main window on the chat');

    const orphan = await browser.context.newPage();
    await orphan.goto(`${pageOrigin}/e2e/pages/chatLinks.html`);
    await orphan.waitForFunction(() => window.chatLinksProbe !== undefined);
    assert.deepEqual(await orphan.evaluate(() => window.chatLinksProbe.addToChatInMainWindow(3)), { ok: false, error: 'The main Quillarby window is unavailable.' });
    assert.deepEqual(await orphan.evaluate(() => window.chatLinksProbe.addToChatInMainWindow(-1)), { ok: true, value: null });
    await orphan.close();
    await links.close();
    await main.close();
  });
});
