// Timing helpers shared by the window benchmarks: clocks, medians, the
// native steps alone, and the page-side measures both benchmarks take.
import { execFile } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { promisify } from 'node:util';

import { waitFor } from '../../tests/e2e/lib/poll.mjs';

const run = promisify(execFile);

export const wallNow = () => performance.timeOrigin + performance.now();
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The median ms of `mode` (open, save or image) on `file` in the native
// tool, run on its own.
export async function nativeMs(mode, file, repeats, limitMs) {
  const tool = process.env.QUILLMERE_E2E_NATIVE;
  if (!tool) throw new Error('set QUILLMERE_E2E_NATIVE to the quillmere-e2e-native executable');
  const { stdout } = await run(tool, [mode, file, String(repeats)], { timeout: limitMs });
  return JSON.parse(stdout).median_ms;
}

// Control+S until "已保存" is painted; gives the page's marks (saveKey,
// statusFrame and, when the call went as a message, answered).
export async function saveMarks(app, limitMs) {
  await app.session.execute('window.benchMarks = {};');
  await app.pressSaveShortcut();
  return waitFor('"已保存" painted',
    () => app.session.execute('return window.benchMarks.statusFrame ? window.benchMarks : null;'),
    { limitMs });
}

// read_image_data of `imagePath` in the page: [ms, length of the answer].
export function timeImageCall(app, imagePath) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const start = performance.now();
    window.quillmereHost.invoke('read_image_data', { path: arguments[0] })
      .then((url) => done([performance.now() - start, url.length]), (e) => done([-1, String(e)]));`, imagePath);
}
