// A save that the file system refuses leaves the file and the page as they
// were, and says so in the status line.

import assert from 'node:assert/strict';
import { chmodSync, readFileSync, readdirSync } from 'node:fs';

import { writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

await scenario('a failed save changes nothing but the status', async ({ folder, startApp }) => {
  const original = '# 只读文件\n';
  const docPath = writeFile(folder, 'locked.md', Buffer.from(original));
  const app = await startApp();

  await app.openThroughDialog(docPath);
  await app.waitForView('the document shown', (v) => v.fileLabel === docPath);
  await app.click('#toggle');
  await app.type('改动');
  const before = await app.waitForView('the marker', (v) => v.fileLabel === `${docPath} *`);
  assert.equal(before.status, '就绪');

  chmodSync(docPath, 0o444);
  await app.pressSaveShortcut();
  // Commands are answered one at a time in order: once the Open dialog of a
  // later click shows, the save has been answered.
  await app.cancelDialogOf(() => app.click('#open'));

  const after = await app.view();
  assert.match(after.status, /^保存失败：\S/, 'the failure is said with its message');
  assert.deepEqual({ ...after, status: before.status }, before, 'marker, path and text are as they were');
  assert.equal(readFileSync(docPath, 'utf8'), original, 'the file is unchanged');
  assert.deepEqual(readdirSync(folder), ['locked.md'], 'no temporary file is left');
});
