// The tools module of the shipped main page against the stand-in sidecar, with a catalogue folder
// of generated packages. Copies are stepped (`--test-tools-steps`): each chunk waits for a step the
// test grants, so how far a copy gets is the test's choice, never the clock's.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureBytes, writeToolCatalog } from './fixtures/toolCatalog.mjs';
import { eventually, launchWithEndpoint, openWorkbench, startSidecar, switchableEndpoint, webDir } from './harness/index.mjs';

const screenshotDir = join(webDir, 'test-results');
const chunk = 128 * 1024;
const sceneWeights = fixtureBytes(2 * 1024 * 1024, 7);

const packages = [
  {
    packageId: 'scene-understanding',
    version: '1.4.0',
    name: 'Scene Understanding',
    publisher: 'Northwind Vision',
    descriptionEn: 'Describes what happens in a video shot.',
    descriptionZh: '描述视频镜头中的画面。',
    capability: 'video_semantic',
    assessment: { status: 'recommended', reasons: ['validated_acceleration'] },
    files: [
      { path: 'weights/model.bin', bytes: sceneWeights },
      { path: 'config.json', bytes: Buffer.from('{"layers":12}\n') },
    ],
  },
  {
    packageId: 'caption-reader',
    version: '0.9.2',
    name: 'Caption Reader',
    publisher: 'Northwind Vision',
    descriptionEn: 'Reads text burned into video frames.',
    descriptionZh: '识别视频画面中的文字。',
    capability: 'video_ocr',
    assessment: { status: 'compatible_slow', reasons: ['cpu_available', 'runtime_unverified'] },
    files: [{ path: 'ocr.bin', bytes: fixtureBytes(1536 * 1024, 11) }],
  },
  {
    packageId: 'motion-tags',
    version: '2.0.0',
    name: 'Motion Tags',
    publisher: 'Eastgate Labs',
    descriptionEn: 'Tags motion in a shot.',
    descriptionZh: '标注镜头中的运动。',
    capability: 'video_semantic',
    assessment: { status: 'insufficient', reasons: ['insufficient_memory'] },
    files: [{ path: 'motion.bin', bytes: fixtureBytes(512 * 1024, 13), listedSha256: '0'.repeat(64) }],
  },
  {
    packageId: 'frame-ocr-lite',
    version: '0.1.0',
    name: 'Frame OCR Lite',
    publisher: 'Eastgate Labs',
    descriptionEn: 'A small text reader.',
    descriptionZh: '轻量文字识别。',
    capability: 'video_ocr',
    downloadAvailable: false,
    assessment: { status: 'unknown', reasons: ['hardware_unknown'] },
    files: [{ path: 'lite.bin', bytes: fixtureBytes(4096, 17) }],
  },
];

describe('tools module in Chromium', { timeout: 180000 }, () => {
  let workDir;
  let sidecar;
  let browser;
  let page;
  const endpoint = switchableEndpoint();

  const api = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${sidecar.port}${path}`, {
      method,
      headers: { Authorization: `Bearer ${sidecar.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: answer.status, body: await answer.json() };
  };
  const grant = async (count) => assert.equal((await api('POST', '/test/tools/steps', { count })).status, 200);
  const jobOf = async (packageId) => (await api('GET', '/tools/jobs')).body.jobs.findLast((job) => job.packageId === packageId);
  const card = (packageId) => page.locator(`article.tools-card[data-package="${packageId}"]`);
  const progressOf = async (packageId) => Number(await card(packageId).locator('progress').getAttribute('value'));
  const taskText = (packageId) => card(packageId).getByRole('group', { name: 'Resource task' }).innerText();
  const toolsDir = () => join(sidecar.appDir, 'sidecar', 'tools');
  const stagingEntries = async () => readdir(join(toolsDir(), 'staging')).catch(() => []);

  before(async () => {
    workDir = await mkdtemp(join(tmpdir(), 'quillarby-tools-'));
    const catalog = await writeToolCatalog(join(workDir, 'catalog'), packages);
    sidecar = await startSidecar({
      library: null,
      env: { QUILLARBY_TOOLS_CATALOG_DIR: catalog },
      args: ['--test-tools-steps', `--test-tools-chunk-bytes=${chunk}`],
    });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    await browser.context.addInitScript(() => localStorage.getItem('quillarby.designShell.lang') ?? localStorage.setItem('quillarby.designShell.lang', 'en'));
    page = await openWorkbench(browser.context, '/index.html?module=tools');
    await page.setViewportSize({ width: 1280, height: 860 });
    await mkdir(screenshotDir, { recursive: true });
  });

  after(async () => {
    await browser?.close();
    await sidecar?.stop();
    if (workDir) await rm(workDir, { recursive: true, force: true });
  });

  it('lists the catalogue with assessments, filters and search', async () => {
    await card('scene-understanding').waitFor();
    assert.equal(await page.locator('.tools-count').innerText(), '4 resources');
    assert.equal(await card('scene-understanding').locator('.tools-badge').innerText(), 'Recommended');
    assert.equal(await card('caption-reader').locator('.tools-badge').innerText(), 'Works, slower');
    assert.equal(await card('frame-ocr-lite').locator('.tools-badge').count(), 0, 'no badge for an unknown assessment');
    assert.equal(await card('frame-ocr-lite').locator('.tools-reasons').count(), 0);
    assert.equal(await card('frame-ocr-lite').getByRole('button', { name: 'Download model' }).isDisabled(), true);
    assert.match(await card('caption-reader').innerText(), /CPU execution is available; processing may take longer\./);
    assert.match(await card('scene-understanding').locator('.tools-facts').innerText(), /2 MiB[\s\S]*2[\s\S]*1\.4\.0/);

    await page.getByRole('group', { name: 'Resource filter' }).getByRole('button', { name: 'Recommended', exact: true }).click();
    assert.equal(await page.locator('.tools-count').innerText(), '1 resources');
    await page.getByRole('group', { name: 'Resource filter' }).getByRole('button', { name: 'Installed', exact: true }).click();
    assert.equal(await page.getByRole('heading', { name: 'No models installed through Tools' }).count(), 1);
    await page.getByRole('group', { name: 'Resource filter' }).getByRole('button', { name: 'All', exact: true }).click();
    await page.getByRole('searchbox', { name: 'Search resources' }).fill('  EASTGATE ');
    assert.equal(await page.locator('.tools-count').innerText(), '2 resources');
    await page.getByRole('searchbox', { name: 'Search resources' }).fill('');
  });

  it('installs with moving progress, pauses, resumes, and cancels another install', async () => {
    await card('scene-understanding').getByRole('button', { name: 'Download model' }).click();
    await eventually(async () => /Downloading|Queued/.test(await taskText('scene-understanding')), 'the install job shown');
    await grant(3);
    await eventually(async () => (await progressOf('scene-understanding')) === 3 * chunk, 'three chunks copied');
    await grant(4);
    await eventually(async () => (await progressOf('scene-understanding')) === 7 * chunk, 'the progress moved on');
    assert.match(await taskText('scene-understanding'), /Downloading\s*0\.9 MiB \/ 2 MiB/);
    await page.screenshot({ path: join(screenshotDir, 'tools-downloading.png') });

    await card('scene-understanding').getByRole('button', { name: 'Pause' }).click();
    await eventually(async () => /Paused/.test(await taskText('scene-understanding')), 'the job paused');
    assert.equal(await card('scene-understanding').getByRole('button', { name: 'Resume' }).count(), 1);
    const paused = await jobOf('scene-understanding');
    assert.equal(paused.state, 'paused');
    assert.equal(paused.completedBytes, 7 * chunk);

    // Another install, cancelled part way: its files go and it is not installed.
    await card('caption-reader').getByRole('button', { name: 'Download model' }).click();
    await grant(2);
    await eventually(async () => (await progressOf('caption-reader')) === 2 * chunk, 'the second install copying');
    assert.equal((await jobOf('scene-understanding')).completedBytes, 7 * chunk, 'the paused job took no step');
    assert.equal((await stagingEntries()).length, 2);
    await card('caption-reader').getByRole('button', { name: 'Cancel task' }).click();
    await eventually(async () => /Cancelled/.test(await taskText('caption-reader')), 'the install cancelled');
    await card('caption-reader').getByRole('button', { name: 'Download model' }).waitFor();
    assert.deepEqual((await api('GET', '/tools/installations')).body.installations, []);
    assert.equal((await stagingEntries()).length, 1, 'only the paused job keeps staged files');

    await card('scene-understanding').getByRole('button', { name: 'Resume' }).click();
    await grant(1);
    await eventually(async () => (await progressOf('scene-understanding')) === 8 * chunk, 'the resumed copy goes on');
    await grant(1000);
    await eventually(async () => /Installed/.test(await card('scene-understanding').locator('.tools-actions-footer').innerText()), 'the package installed');
    assert.match(await taskText('scene-understanding'), /Verified\s*2 MiB \/ 2 MiB/);
    assert.equal(await card('scene-understanding').locator('progress').count(), 0);
    const [installation] = (await api('GET', '/tools/installations')).body.installations;
    assert.equal(installation.packageId, 'scene-understanding');
    const installed = await readFile(join(toolsDir(), 'installations', installation.installationId, 'weights', 'model.bin'));
    assert.ok(installed.equals(sceneWeights), 'the installed file is the package file');
    assert.equal(await page.locator('.tools-count').innerText(), '4 resources');
    await page.getByRole('group', { name: 'Resource filter' }).getByRole('button', { name: 'Installed', exact: true }).click();
    assert.equal(await page.locator('.tools-count').innerText(), '1 resources');
    await page.getByRole('group', { name: 'Resource filter' }).getByRole('button', { name: 'All', exact: true }).click();
  });

  it('ends a package whose file does not match its digest with the integrity text', async () => {
    await card('motion-tags').getByRole('button', { name: 'Download model' }).click();
    const error = card('motion-tags').locator('.tools-error');
    await eventually(async () => (await error.count()) === 1, 'the failed install');
    assert.equal(await error.innerText(), 'File verification failed. Retry the download or repair.');
    assert.match(await taskText('motion-tags'), /Failed/);
    assert.equal(await card('motion-tags').getByRole('button', { name: 'Retry task' }).count(), 1);
    assert.equal((await api('GET', '/tools/installations')).body.installations.length, 1);
    assert.equal((await stagingEntries()).length, 0);
    await page.screenshot({ path: join(screenshotDir, 'tools-failed.png') });
  });

  it('verifies a damaged installation, repairs it and uninstalls it', async () => {
    const [installation] = (await api('GET', '/tools/installations')).body.installations;
    const file = join(toolsDir(), 'installations', installation.installationId, 'weights', 'model.bin');
    await writeFile(file, Buffer.from('damaged'));

    await card('scene-understanding').getByRole('button', { name: 'Verify' }).click();
    await eventually(async () => /Files need repair/.test(await card('scene-understanding').innerText()), 'the damage found');
    assert.equal(await card('scene-understanding').locator('.tools-error').innerText(), 'File verification failed. Retry the download or repair.');
    await page.screenshot({ path: join(screenshotDir, 'tools-needs-repair.png') });

    await card('scene-understanding').getByRole('button', { name: 'Repair' }).click();
    await eventually(async () => (await card('scene-understanding').locator('.tools-actions-footer').innerText()).startsWith('Installed'), 'the repair done');
    assert.ok((await readFile(file)).equals(sceneWeights), 'the repaired file is whole again');
    assert.equal(await card('scene-understanding').locator('.tools-error').count(), 0);

    await card('scene-understanding').getByRole('button', { name: 'Uninstall' }).click();
    const confirmation = card('scene-understanding').getByRole('alertdialog', { name: 'Confirm uninstall' });
    assert.equal(await confirmation.locator('p').innerText(), 'Uninstalling frees about 2 MiB. You will need to download it again to use it.');
    await page.screenshot({ path: join(screenshotDir, 'tools-uninstall.png') });
    await confirmation.getByRole('button', { name: 'Confirm uninstall' }).click();
    await card('scene-understanding').getByRole('button', { name: 'Download model' }).waitFor();
    assert.deepEqual((await api('GET', '/tools/installations')).body.installations, []);
    assert.deepEqual(await readdir(join(toolsDir(), 'installations')), []);
  });

  it('answers bad requests with the envelope or the validation detail', async () => {
    const cases = [
      ['POST', '/tools/installations', { packageId: 'nobody', version: '1' }, 404, (body) => body.error.code === 'not_found'],
      ['POST', '/tools/installations', { packageId: 'caption-reader', version: '9' }, 404, (body) => body.error.code === 'not_found'],
      ['POST', '/tools/installations', { packageId: 'caption-reader' }, 422, (body) => body.detail[0].loc.join('.') === 'body.version'],
      ['POST', '/tools/installations', { packageId: 'frame-ocr-lite', version: '0.1.0' }, 409, (body) => body.detail.code === 'source_unavailable'],
      ['POST', '/tools/jobs/job-nothing/pause', undefined, 404, (body) => body.error.code === 'not_found'],
      ['POST', '/tools/jobs/job-nothing/launch', undefined, 422, (body) => body.detail[0].loc.join('.') === 'path.action'],
      ['POST', '/tools/installations/inst-nothing/verify', undefined, 404, (body) => body.error.code === 'not_found'],
      ['POST', '/tools/installations/inst-nothing/rebuild', undefined, 422, (body) => body.detail[0].loc.join('.') === 'path.action'],
      ['DELETE', '/tools/installations/inst-nothing', undefined, 404, (body) => body.error.code === 'not_found'],
    ];
    for (const [method, path, body, status, check] of cases) {
      const answer = await api(method, path, body);
      assert.equal(answer.status, status, `${method} ${path}`);
      assert.ok(check(answer.body), `${method} ${path}: ${JSON.stringify(answer.body)}`);
    }
  });

  it('shows the module when another window asks for it', async () => {
    const modules = page.locator('.ds-module-cache');
    await page.getByRole('button', { name: 'Sounds', exact: true }).click();
    assert.equal(await modules.getAttribute('data-active-module'), 'sound_library');
    // Any document of the page's own origin will do as the other window.
    const [other] = await Promise.all([browser.context.waitForEvent('page'), page.evaluate(() => void window.open('/other-window', 'other'))]);
    await other.waitForLoadState();
    await other.evaluate(() => window.opener.postMessage({ type: 'quillarby:open-tools' }, window.location.origin));
    await eventually(async () => (await modules.getAttribute('data-active-module')) === 'tools', 'the tools module shown');
    await other.close();

    await page.getByRole('button', { name: 'Sounds', exact: true }).click();
    await browser.host.emit(page, 'quillarby:open-tools', {});
    await eventually(async () => (await modules.getAttribute('data-active-module')) === 'tools', 'the tools module shown by a host event');
    await page.screenshot({ path: join(screenshotDir, 'tools.png') });
  });

  it('speaks Chinese and stacks the cards in one column in a narrow window', async () => {
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.evaluate(() => localStorage.setItem('quillarby.designShell.lang', 'zh'));
    await page.goto(page.url().replace(/\?.*$/, '?module=tools'));
    await card('caption-reader').waitFor();
    await page.waitForSelector('#startup-loader', { state: 'detached', timeout: 10000 });
    assert.equal(await page.locator('.tools-count').innerText(), '4 项资源');
    assert.equal(await page.getByRole('button', { name: '刷新目录' }).count(), 1);
    assert.equal(await page.locator('.tools-subtitle').isVisible(), false);
    const [first, second] = await Promise.all([card('scene-understanding').boundingBox(), card('caption-reader').boundingBox()]);
    assert.equal(first.x, second.x, 'one column');
    assert.equal(await card('frame-ocr-lite').locator('.tools-status').innerText(), '下载来源待开放');
    await page.screenshot({ path: join(screenshotDir, 'tools-zh-narrow.png') });
  });
});
