// A fresh window, and what typing does to the file label and the count.

import assert from 'node:assert/strict';

import { scenario } from '../lib/scenario.mjs';

await scenario('start state and typing', async ({ startApp }) => {
  const app = await startApp();

  const start = await app.view();
  assert.equal(start.editor, '');
  assert.equal(start.fileLabel, '未打开文件');
  assert.equal(start.status, '就绪');
  assert.equal(start.count, '0 字符');
  assert.equal(start.toggle, '阅读');
  assert.equal(start.previewHidden, true);
  assert.equal(start.editorHidden, false);
  assert.equal(start.url, 'quillmere://localhost/index.html');

  await app.type('a');
  await app.waitForView('one typed letter', (v) => v.count === '1 字符');
  assert.equal((await app.view()).fileLabel, '未打开文件 *');

  await app.type('\uE003'); // Backspace
  const erased = await app.waitForView('the letter erased', (v) => v.count === '0 字符');
  assert.equal(erased.fileLabel, '未打开文件', 'erasing the only change removes the marker');

  await app.type('Hello 中文');
  await app.waitForView('typed words', (v) => v.count === '8 字符');

  // Line breaks and emoji cannot go through the driver's keyboard.
  await app.setEditorText('a\nb😀');
  const emoji = await app.waitForView('text with an emoji', (v) => v.editor === 'a\nb😀');
  assert.equal(emoji.count, '5 字符', 'a line break counts 1, an emoji 2');
  assert.equal(emoji.fileLabel, '未打开文件 *');
  assert.equal(emoji.status, '就绪');
});
