// Another program changes the open file. Without unsaved text the window
// reads it again; with unsaved text the status says so, and Control+S asks
// before writing over the change ("取消" keeps it); a removed file leaves
// the text in the editor, marked unsaved.

import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';

import { openDialogs, pressDialogButton, waitForDialogThat } from '../lib/desktop.mjs';
import { writeFile } from '../lib/fixtures.mjs';
import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

await scenario('changes made on disk by another program', async ({ folder, startApp }) => {
  const notes = writeFile(folder, 'notes.md', 'first version\n');
  const app = await startApp();
  await app.openThroughDialog(notes);
  await app.waitForView('notes.md open', (v) => v.fileLabel === notes);
  await app.click('#toggle');
  await app.waitForView('edit mode', (v) => !v.editorHidden);

  // No unsaved text: the change shows in the window.
  // The other program empties the file, then writes it: the window may
  // read it in between, and reads it again once written.
  writeFile(folder, 'notes.md', 'second version, from elsewhere\n');
  let view = await app.waitForView('the file read again', (v) => v.status === '已重新载入：文件在磁盘上被修改'
    && v.editor === 'second version, from elsewhere\n');
  assert.equal(view.fileLabel, notes);

  // Unsaved text: only the status says so...
  await app.type('mine ');
  await app.waitForView('the marker', (v) => v.fileLabel === `${notes} *`);
  writeFile(folder, 'notes.md', 'third version, from elsewhere\n');
  view = await app.waitForView('the change said', (v) => v.status === '文件已在磁盘上被其他程序修改');
  assert.ok(view.editor.includes('mine '));

  // ...and Control+S asks; "取消" keeps the other program's change.
  const ask = async (button) => {
    await app.withDialog(() => app.pressSaveShortcut(), async () => {
      const question = await waitForDialogThat('the question before Save',
        (d) => d.labels.some((l) => l === '“notes.md”已被其他程序修改'));
      assert.deepEqual(question.buttons, ['覆盖', '取消']);
      await pressDialogButton(button);
      await waitFor('the question gone', async () => (await openDialogs()).length === 0);
    });
  };
  await ask('取消');
  await app.waitForView('not saved', (v) => v.status === '未保存：文件已被其他程序修改');
  assert.equal(readFileSync(notes, 'utf8'), 'third version, from elsewhere\n');
  await ask('覆盖');
  view = await app.waitForView('saved over it', (v) => v.status === '已保存');
  assert.equal(readFileSync(notes, 'utf8'), view.editor);

  // Removed: the text stays, marked unsaved; Save writes it again.
  rmSync(notes);
  view = await app.waitForView('the removal said', (v) => v.fileLabel === `${notes} *` && v.status !== '已保存');
  assert.ok(view.editor.includes('mine '));
  await app.pressSaveShortcut();
  await app.waitForView('saved again', (v) => v.status === '已保存' && v.fileLabel === notes);
  assert.equal(readFileSync(notes, 'utf8'), view.editor);
});
