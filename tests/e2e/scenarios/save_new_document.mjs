// New, type, and Save through the Save dialog with its suggested name.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

await scenario('save a new document through the Save dialog', async ({ folder, startApp }) => {
  const previous = writeFile(folder, 'previous.md', Buffer.from('# 之前\n'));
  const target = path.join(folder, 'target');
  mkdirSync(target);
  const app = await startApp();

  // Start from an opened document in read mode: New must clear all of it.
  await app.openThroughDialog(previous);
  await app.waitForView('the old document', (v) => v.fileLabel === previous && !v.previewHidden);
  await app.click('#new');
  const fresh = await app.waitForView('an empty new document', (v) => v.fileLabel === '未打开文件');
  assert.equal(fresh.editor, '');
  assert.equal(fresh.editorHidden, false);
  assert.equal(fresh.toggle, '阅读');
  assert.equal(await app.editorHasFocus(), true, 'New focuses the editor');

  await app.type('第一句 first');
  await app.setEditorText('第一句 first\n第二句 😀\n');
  await app.waitForView('the marker', (v) => v.fileLabel === '未打开文件 *');

  await app.saveThroughDialogInFolder(target);
  const expected = path.join(target, 'untitled.md');
  const saved = await app.waitForView('"已保存"', (v) => v.status === '已保存');
  assert.equal(saved.fileLabel, expected);
  assert.equal(readFileSync(expected, 'utf8'), '第一句 first\n第二句 😀\n');
  assert.deepEqual(readdirSync(target), ['untitled.md']);

  // Typing after the save brings the marker back; the status stays.
  await app.type('!');
  const retyped = await app.waitForView('the marker back', (v) => v.fileLabel === `${expected} *`);
  assert.equal(retyped.status, '已保存');
  assert.ok(existsSync(previous));
});
