// A chat plan in the shipped main page against the stand-in, started with `--test-plan-steps` so
// the plan runs step by step as the test grants them: a request sent in another chat while the plan
// runs leaves the plan's socket open, so the plan finishes instead of being stored "interrupted",
// and the page lets the socket go once the plan has ended. It saves `chat-plan-running.png`.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { eventually, launchWithEndpoint, openWorkbench, sidecarRequestJson, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');
const composer = '.chat-composer-input';

describe('chat plan sockets in Chromium', { timeout: 180000 }, () => {
  let sidecar;
  let browser;
  let page;
  const sockets = [];

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    sidecar = await startSidecar({ library: [], args: ['--test-plan-steps'] });
    browser = await launchWithEndpoint(switchableEndpoint(sidecar));
    page = await openWorkbench(browser.context, '/index.html?module=chat');
    page.on('websocket', (socket) => {
      if (socket.url().includes('/ws/chat')) sockets.push(socket);
    });
    await page.waitForSelector(composer);
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
  });

  const sessions = async () => (await sidecarRequestJson(sidecar, '/chat/sessions')).sessions;
  const storedWorkflow = async (chatId) => (await sidecarRequestJson(sidecar, `/chat/sessions/${chatId}/messages`)).workflow;
  const sendRequest = async (text) => {
    await page.fill(composer, text);
    await page.press(composer, 'Enter');
  };

  it('keeps the socket of a running plan open through a send in another chat', async () => {
    await sendRequest('plan tidy doors');
    const planChat = await eventually(async () => (await sessions()).find((session) => session.title?.includes('plan tidy doors'))?.id, 'the plan chat');
    // Executed at once, the plan now waits at its first step.
    await eventually(async () => (await storedWorkflow(planChat))?.status === 'running', 'the running plan');
    const planSocket = sockets[0];

    await page.getByRole('button', { name: 'New Chat', exact: true }).click();
    await page.waitForFunction((selector) => document.querySelector(selector)?.value === '', composer);
    await sendRequest('find doors');
    const otherChat = await eventually(async () => (await sessions()).find((session) => session.title?.includes('find doors'))?.id, 'the other chat');
    assert.notEqual(otherChat, planChat);
    await eventually(async () => (await sidecarRequestJson(sidecar, `/chat/sessions/${otherChat}/messages`)).messages.some((message) => message.role === 'assistant'), 'the answer in the other chat');
    await page.screenshot({ path: join(screenshotDir, 'chat-plan-running.png') });

    assert.ok(sockets.length >= 2, 'the other chat sent on a socket of its own');
    assert.equal(planSocket.isClosed(), false, "the plan's socket is still open");
    assert.equal((await storedWorkflow(planChat)).status, 'running');

    await sidecarRequestJson(sidecar, '/test/chat/plan-steps', { method: 'POST', body: JSON.stringify({ count: 10 }) });
    await eventually(async () => (await storedWorkflow(planChat))?.status === 'completed', 'the finished plan');
    await eventually(() => planSocket.isClosed(), "the plan's socket let go after the plan ended");
  });
});
