// Undo and redo with the real keyboard: Control+Z, Control+Shift+Z and
// Control+Y within a document, and never back across New or Open.

import assert from 'node:assert/strict';

import { writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';
import { Keys } from '../lib/webdriver.mjs';

await scenario('undo and redo', async ({ folder, startApp }) => {
  const docPath = writeFile(folder, 'kept.md', Buffer.from('# 已保存\n'));
  const app = await startApp();

  // A line break begins a new step of history. Each step is one key: the
  // editor joins letters typed within half a second into one step, and on a
  // loaded machine the driver's letters of one word can come further apart.
  await app.type('1');
  await app.session.press(Keys.ENTER);
  await app.waitForView('a letter and a line break', (v) => v.editor === '1\n');

  // [row, keys, text after them]
  const steps = [
    ['undo', [Keys.CONTROL, 'z'], '1'],
    ['undo again', [Keys.CONTROL, 'z'], ''],
    ['redo with Control+Shift+Z', [Keys.CONTROL, Keys.SHIFT, 'z'], '1'],
    ['redo with Control+Y', [Keys.CONTROL, 'y'], '1\n'],
    ['undo the line break', [Keys.CONTROL, 'z'], '1'],
    ['undo the letter', [Keys.CONTROL, 'z'], ''],
  ];
  for (const [row, keys, text] of steps) {
    await app.session.press(...keys);
    await app.waitForView(row, (v) => v.editor === text);
  }
  const undone = await app.view();
  assert.equal(undone.fileLabel, '未打开文件', 'undoing every edit removes the marker');
  assert.equal(undone.count, '0 字符');

  // Each of New and Open starts a history of its own: after the one edit of
  // the new document is undone, a further undo changes nothing, and the next
  // letter lands in the new document's text.
  await app.setEditorText('earlier document');
  const fresh = [
    // The earlier document is unsaved: each asks first, and is let go.
    ['New', () => app.withDialog(() => app.click('#new'), () => app.answerSaveChanges('不保存')), ''],
    ['Open', async () => {
      await app.openThroughDialog(docPath, { dropUnsaved: true });
      await app.waitForView('the opened document', (v) => v.fileLabel === docPath);
      await app.click('#toggle');
      await app.waitForView('edit mode', (v) => !v.editorHidden);
    }, '# 已保存\n'],
  ];
  for (const [row, next, text] of fresh) {
    await next();
    await app.waitForView(`${row}: its text`, (v) => v.editor === text);
    await app.type('x');
    await app.waitForView(`${row}: a letter typed`, (v) => v.editor === `${text}x`);
    await app.session.press(Keys.CONTROL, 'z');
    await app.session.press(Keys.CONTROL, 'z');
    await app.type('y');
    const after = await app.waitForView(`${row}: the next letter`, (v) => v.editor.endsWith('y'));
    assert.equal(after.editor, `${text}y`, `${row}: undo stays within the document`);
    await app.setEditorText('earlier document');
  }
});
