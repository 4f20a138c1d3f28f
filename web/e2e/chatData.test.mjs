// The chat data client in Chromium against the stand-in sidecar: the chats, messages,
// compositions and skills it holds, read over HTTP, and the same after a restart.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchWithEndpoint, openProbePage, startSidecar, switchableEndpoint } from './harness/index.mjs';

const seedFile = fileURLToPath(new URL('./fixtures/chatSeed.json', import.meta.url));

describe('chat data client against the stand-in', { timeout: 120000 }, () => {
  let browser;
  let page;
  let sidecar;
  let restarted;
  const endpoint = switchableEndpoint();
  const probe = async (method, ...args) => {
    const outcome = await page.evaluate(([m, a]) => window.chatDataProbe[m](...a), [method, args]);
    assert.equal(outcome.ok, true, `${method}: ${JSON.stringify(outcome)}`);
    return outcome.value;
  };
  const failure = (method, ...args) => page.evaluate(([m, a]) => window.chatDataProbe[m](...a), [method, args]);

  before(async () => {
    sidecar = await startSidecar({ library: null, args: [`--test-chat-seed=${seedFile}`] });
    endpoint.set(sidecar);
    browser = await launchWithEndpoint(endpoint);
    page = await openProbePage(browser.context, 'chatData', 'chatDataProbe');
  });

  after(async () => {
    await browser?.close();
    await restarted?.stop();
    await sidecar?.stop();
  });

  /** What the client reads of the seeded chats; compared before and after a restart. */
  async function readEverything() {
    const sessions = await probe('fetchChatSessions');
    const byTitle = Object.fromEntries(sessions.map((session) => [session.title, session]));
    const door = byTitle['Heavy door'];
    const rain = byTitle['雨声'];
    const doorMessages = await probe('fetchChatMessages', door.id);
    const rainMessages = await probe('fetchChatMessages', rain.id);
    const compositions = await probe('fetchSessionCompositions', door.id);
    const turns = await probe('chatTurns', door.id);
    return { sessions, door, rain, doorMessages, rainMessages, compositions, turns };
  }

  let firstRead;

  it('reads the chats, their messages, workflows and compositions', async () => {
    firstRead = await readEverything();
    const { sessions, door, rain, doorMessages, rainMessages, compositions, turns } = firstRead;
    assert.equal(sessions.length, 2);
    assert.deepEqual([door.message_count, rain.message_count], [2, 1]);
    assert.deepEqual(doorMessages.messages.map((m) => m.role), ['user', 'assistant']);
    assert.equal(JSON.parse(doorMessages.messages[1].metadata_json).tokenUsage.prompt_tokens, 120);
    assert.equal(doorMessages.workflow.workflowId, 'wf-door');
    assert.equal(rainMessages.workflow.status, 'running');
    assert.equal(rainMessages.workflow.chatId, rain.id);
    assert.equal(rainMessages.videoSoundJob, null);

    assert.equal(compositions.length, 1);
    const [composition] = compositions;
    assert.equal(composition.revisions.length, 3);
    assert.equal(composition.headRevisionId, composition.revisions[1].id);
    assert.equal(composition.revision, 2);
    assert.equal(composition.clips[0].assetId, 2);

    assert.deepEqual(turns, [{ turnId: 'turn-door', compositions: ['cmp-door'], steps: ['parse_natural_language', 'search', 'rank', 'arrange'] }]);
  });

  it('reads the skill catalogue, a version and saved presets, and is refused stale ones', async () => {
    const skills = await probe('fetchSkills');
    const ids = skills.map((skill) => skill.id);
    assert.ok(ids.includes('sound_composition') && ids.includes('video_sound_design'), ids.join());
    assert.ok(skills.some((skill) => skill.availability.status === 'unavailable'));
    const composer = skills.find((skill) => skill.id === 'sound_composition');

    const builtIn = await probe('fetchSkillVersion', composer.id, composer.versionId, null);
    assert.equal(builtIn.versionId, composer.versionId);
    assert.equal(builtIn.profileRevisionId, null);

    const saved = await probe('saveSkillProfileRevision', composer.id, composer.versionId, 'Keep it dry.', 'Dry');
    const detail = await probe('fetchSkillVersion', composer.id, composer.versionId, saved.id);
    assert.deepEqual([detail.profileRevisionId, detail.promptPreset], [saved.id, 'Keep it dry.']);
    const moved = await probe('saveSkillProfileRevision', composer.id, composer.versionId, 'Drier.', 'Dry', saved.presetId, saved.id);
    const conflict = await failure('saveSkillProfileRevision', composer.id, composer.versionId, 'Lost', 'Dry', saved.presetId, saved.id);
    assert.deepEqual([conflict.ok, conflict.status], [false, 409]);
    assert.deepEqual(await probe('fetchSkillProfileRevisions', composer.id, composer.versionId), [moved]);

    const stale = await failure('fetchSkillVersion', composer.id, 'sound_composition@1');
    assert.deepEqual([stale.status, stale.code], [409, 'SKILL_VERSION_STALE']);
    const unknownChat = await failure('fetchChatMessages', 999);
    assert.deepEqual([unknownChat.status, unknownChat.message], [404, 'Chat not found.']);
    const dotted = await failure('fetchSessionCompositions', '..');
    assert.equal(dotted.name, 'InvalidPathIdError');

    assert.equal((await probe('warmLlmToolCapability')) ?? null, null);
  });

  it('reads the same after a restart', async () => {
    const { appDir } = sidecar;
    const presetsBefore = await probe('fetchSkillProfileRevisions', 'sound_composition');
    await sidecar.kill();
    restarted = await startSidecar({ library: null, appDir });
    endpoint.set(restarted);
    await page.evaluate(() => window.location.reload());
    await page.waitForFunction(() => window.chatDataProbe !== undefined);
    const secondRead = await readEverything();
    // The plan that was running when the stand-in went can never finish: it comes back interrupted.
    const rainWorkflow = secondRead.rainMessages.workflow;
    assert.equal(rainWorkflow.status, 'interrupted');
    assert.equal(rainWorkflow.interruptionReason, 'Quillarby stopped before the plan finished.');
    const { status: _status, interruptionReason: _reason, updatedAt: _updated, steps: _steps, ...rest } = rainWorkflow;
    const { status: _s, updatedAt: _u, steps: _st, ...restBefore } = firstRead.rainMessages.workflow;
    assert.deepEqual(rest, restBefore);
    assert.deepEqual(
      rainWorkflow.steps.map((step) => step.id),
      firstRead.rainMessages.workflow.steps.map((step) => step.id),
    );
    const unchanged = (read) => ({ ...read, rainMessages: { ...read.rainMessages, workflow: null } });
    assert.deepEqual(unchanged(secondRead), unchanged(firstRead));
    assert.deepEqual(await probe('fetchSkillProfileRevisions', 'sound_composition'), presetsBefore);
  });
});
