// Saving onto an existing file asks first, on the name that is really
// written; Cancel keeps the file byte for byte, Replace writes it. The
// dialogs carry their titles for assistive technology.

import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import {
  cancelDialog, openDialogs, pressDialogButton, typeSaveName, waitForDialog, waitForDialogGone,
  waitForDialogThat,
} from '../lib/desktop.mjs';
import { writeFile } from '../lib/fixtures.mjs';
import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

const ORIGINAL = Buffer.from('# 原来的笔记\r\n不要丢\n');

await scenario('replacing a file asks first', async ({ folder, startApp }) => {
  const notes = writeFile(folder, 'notes.md', ORIGINAL);
  const app = await startApp();

  // Both file dialogs are named.
  await app.withDialog(() => app.click('#open'), async () => {
    await waitForDialogThat('the Open dialog by its title', (d) => d.role === 'file chooser' && d.name === '打开');
    return cancelDialog();
  });

  await app.type('新的内容');
  const unsaved = await app.waitForView('the marker', (v) => v.fileLabel === '未打开文件 *');

  // The exact name of an existing file: the dialog's own question.
  const askAsIs = async (button) => {
    const chooser = await waitForDialogThat('the Save dialog by its title',
      (d) => d.role === 'file chooser' && d.name === '另存为');
    assert.ok(chooser);
    await typeSaveName(notes);
    await waitForDialogThat('the question before replacing notes.md',
      (d) => d.role === 'alert' && d.labels.some((l) => l.includes('notes.md')));
    await pressDialogButton(button);
  };

  await app.withDialog(() => app.click('#save'), async () => {
    await askAsIs('Cancel');
    // Back in the chooser, which is then cancelled.
    return cancelDialog();
  });
  assert.deepEqual(readFileSync(notes), ORIGINAL, 'Cancel keeps the file byte for byte');
  assert.deepEqual(await app.view(), unsaved, 'the page stays unsaved');

  await app.withDialog(() => app.click('#save'), async () => {
    const dialog = await waitForDialog();
    await askAsIs('Replace');
    return waitForDialogGone(dialog);
  });
  const replaced = await app.waitForView('"已保存"', (v) => v.status === '已保存');
  assert.equal(replaced.fileLabel, notes);
  assert.equal(readFileSync(notes, 'utf8'), '新的内容');

  // "notes" is completed to notes.md after the chooser closed: the same
  // question for the completed name, in the page's language.
  writeFile(folder, 'notes.md', ORIGINAL);
  await app.click('#new');
  await app.type('第三版');
  const fresh = await app.waitForView('a new unsaved document', (v) => v.fileLabel === '未打开文件 *');
  const typed = path.join(folder, 'notes');
  const askCompleted = async (button) => {
    await typeSaveName(typed);
    const question = await waitForDialogThat('the question for the completed name',
      (d) => d.name === '确认另存为');
    assert.ok(question.labels.includes('“notes.md”已存在。要替换它吗？'), JSON.stringify(question));
    assert.deepEqual(question.buttons, ['取消', '替换']);
    await pressDialogButton(button);
    await waitFor('the question to close', async () => (await openDialogs()).length === 0);
  };
  await app.withDialog(() => app.click('#save'), () => askCompleted('取消'));
  assert.deepEqual(readFileSync(notes), ORIGINAL, 'Cancel keeps the file byte for byte');
  assert.deepEqual(await app.view(), fresh, 'a cancelled question is a cancelled dialog');

  await app.withDialog(() => app.click('#save'), () => askCompleted('替换'));
  const saved = await app.waitForView('"已保存"', (v) => v.status === '已保存' && v.fileLabel === notes);
  assert.equal(saved.editor, '第三版');
  assert.equal(readFileSync(notes, 'utf8'), '第三版');
  assert.deepEqual(readdirSync(folder), ['notes.md'], 'no other file was written');
});
