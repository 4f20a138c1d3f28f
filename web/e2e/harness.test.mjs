// The harness cleans up after itself: the stand-in sidecar's default data dirs never outlive the run.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { describe, it } from 'node:test';
import { promisify } from 'node:util';
import { startSidecar } from './harness/index.mjs';

const run = promisify(execFile);

describe('sidecar data dirs', { timeout: 60000 }, () => {
  it('a killed sidecar keeps its dir until it is stopped', async () => {
    const sidecar = await startSidecar();
    await sidecar.kill();
    assert.ok(existsSync(sidecar.appDir), 'a crash leaves the data for a restart to find');
    await sidecar.stop();
    assert.ok(!existsSync(sidecar.appDir));
  });

  it('a dir whose sidecar was never stopped goes when the test process ends', async () => {
    const script = `
      import { startSidecar } from './harness/index.mjs';
      const sidecar = await startSidecar();
      await sidecar.kill();
      console.log(sidecar.appDir);
    `;
    const { stdout } = await run(process.execPath, ['--input-type=module', '-e', script], { cwd: import.meta.dirname });
    const appDir = stdout.trim();
    assert.match(appDir, /quillarby-sidecar-/);
    assert.ok(!existsSync(appDir), `${appDir} is left behind`);
  });
});
