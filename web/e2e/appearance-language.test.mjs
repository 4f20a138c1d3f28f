// The main page switches theme and language in a real browser, and keeps both across a reload; an
// open chat window follows the stored language.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { distDir, launchChromium, pageOrigin, servePages } from './harness/index.mjs';

let pages;
before(async () => {
  pages = await launchChromium();
  await servePages(pages.context, { roots: [distDir] });
});
after(async () => {
  await pages?.close();
});

const shellLook = (page) =>
  page.evaluate(() => {
    const root = document.querySelector('.design-shell');
    const style = root ? getComputedStyle(root) : null;
    return {
      theme: root?.getAttribute('data-theme'),
      background: style?.backgroundColor,
      scheme: style?.colorScheme,
      accent: style?.getPropertyValue('--ds-accent').trim(),
      nav: [...document.querySelectorAll('.ds-primary-nav button')].map((button) => button.textContent),
    };
  });

const send = (page, name, detail) => page.evaluate(([eventName, eventDetail]) => window.dispatchEvent(new CustomEvent(eventName, { detail: eventDetail })), [name, detail]);

test('theme and language switch on the main page and persist across a reload', async () => {
  const page = await pages.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${pageOrigin}/index.html`);
  await page.waitForSelector('.ds-primary-nav button');

  assert.deepEqual(await shellLook(page), {
    theme: 'dark',
    background: 'rgb(25, 25, 25)',
    scheme: 'dark',
    accent: '#e0795c',
    nav: ['New Chat', 'Sounds', 'Projects', 'Plugins', 'Tools'],
  });

  // A second window of the same origin listens on the appearance channel, as the chat window does.
  const otherWindow = await pages.context.newPage();
  await otherWindow.goto(`${pageOrigin}/chat.html`);
  await otherWindow.evaluate(() => {
    window.receivedThemes = [];
    new BroadcastChannel('quillarby:appearance').onmessage = (event) => window.receivedThemes.push(event.data.theme);
  });

  await send(page, 'quillarby:set-theme', { theme: 'light' });
  await send(page, 'quillarby:set-lang', { lang: 'zh' });
  await page.waitForFunction(() => document.querySelector('.ds-primary-nav button')?.textContent === '新建对话');
  const light = await shellLook(page);
  assert.deepEqual(light, {
    theme: 'light',
    background: 'rgb(236, 234, 229)',
    scheme: 'light',
    accent: '#a8513b',
    nav: ['新建对话', '声音库', '项目', '插件', '工具'],
  });
  await page.waitForSelector('#startup-loader', { state: 'detached' });
  if (process.env.QUILLARBY_SCREENSHOT_DIR) await page.screenshot({ path: `${process.env.QUILLARBY_SCREENSHOT_DIR}/main-light-zh.png` });
  await otherWindow.waitForFunction(() => window.receivedThemes.includes('light'));
  // The language stored in the main page reaches the open chat window without a reload.
  await otherWindow.waitForFunction(() => document.querySelector('.chat-composer-footnote')?.textContent === 'AI 检索基于语义匹配，结果可能并不完美 · 按 Enter 发送');
  await otherWindow.close();

  await send(page, 'quillarby:set-accent', { accent: '#5A86C8' });
  assert.equal((await shellLook(page)).accent, '#5a86c8');

  await page.reload();
  await page.waitForSelector('.ds-primary-nav button');
  const reloaded = await shellLook(page);
  assert.equal(reloaded.theme, 'light');
  assert.equal(reloaded.accent, '#5a86c8');
  assert.deepEqual(reloaded.nav, ['新建对话', '声音库', '项目', '插件', '工具']);

  const brandFont = await page.evaluate(async () => {
    await document.fonts.ready;
    return document.fonts.check('600 16px "Quillarby Geist"', 'Quillarby') && [...document.fonts].some((font) => font.family.includes('Quillarby Geist') && font.status === 'loaded');
  });
  assert.equal(brandFont, true, 'the brand font loads from the built assets');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a preview changes the page without touching what is stored', async () => {
  const page = await pages.context.newPage();
  await page.goto(`${pageOrigin}/index.html`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForSelector('.ds-primary-nav button');
  await send(page, 'quillarby:set-theme', { theme: 'light', persist: false });
  await send(page, 'quillarby:set-density', { density: 'compact', persist: false });
  await page.waitForFunction(() => document.querySelector('.design-shell')?.getAttribute('data-density') === 'compact');
  assert.equal((await shellLook(page)).background, 'rgb(236, 234, 229)');
  assert.equal(await page.evaluate(() => localStorage.getItem('quillarby.designShell.appearance')), null);
  await page.reload();
  await page.waitForSelector('.ds-primary-nav button');
  assert.equal((await shellLook(page)).theme, 'dark');
  await page.close();
});
