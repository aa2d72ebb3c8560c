// Runs one scenario as its own process: a display, a scratch folder, and a
// clean end of every process it started, whatever happens.

import { execFile } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { App } from './app.mjs';
import { ensureDisplay, stopAll } from './desktop.mjs';
import { makeFolder, removeFolder } from './fixtures.mjs';

// What the screen showed when a scenario failed, for the log reader.
async function saveScreenshot(name) {
  const file = path.join(os.tmpdir(), `quillmere-e2e-failure-${name.replace(/\W+/g, '-')}.png`);
  try {
    await promisify(execFile)('import', ['-window', 'root', file], { env: process.env, timeout: 20_000 });
    console.error(`screen at failure: ${file}`);
  } catch {
    // no display, or no picture: the error above is what counts
  }
}

// Below the test runner's limit, so that a stuck scenario still ends the
// processes it started and says where it was.
const WATCHDOG_MS = 200_000;

export async function scenario(name, body, { limitMs = WATCHDOG_MS } = {}) {
  let folder;
  const giveUp = async (why) => {
    console.error(`not ok - ${name}: ${why}`);
    await stopAll();
    if (folder) removeFolder(folder);
    process.exit(1);
  };
  const watchdog = setTimeout(() => giveUp(`no end after ${limitMs} ms`), limitMs);
  process.once('SIGTERM', () => giveUp('terminated'));
  process.once('SIGINT', () => giveUp('interrupted'));
  // A stray rejection must fail the scenario, not end the process before
  // the processes it started are stopped.
  let stray;
  process.on('unhandledRejection', (reason) => { stray = stray || reason; });
  folder = makeFolder();
  const apps = [];
  const startApp = async (options) => {
    const app = await App.start(options);
    apps.push(app);
    return app;
  };
  let failed = false;
  try {
    await ensureDisplay();
    await body({ folder, startApp });
    if (stray) throw stray;
    console.log(`ok - ${name}`);
  } catch (error) {
    failed = true;
    console.error(`not ok - ${name}`);
    console.error(error && error.stack ? error.stack : error);
    await saveScreenshot(name);
  } finally {
    for (const app of apps) await app.quit();
    await stopAll();
    removeFolder(folder);
    clearTimeout(watchdog);
  }
  process.exit(failed ? 1 : 0);
}
