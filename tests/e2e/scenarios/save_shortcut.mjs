// Control+S saves to the opened path: UTF-8 bytes of the editor's text,
// "已保存", and no temporary file left beside the document; a long text,
// which the bridge sends as bytes, arrives byte for byte.

import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';

import { encodeUtf16leWithMark, writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

await scenario('save with Control+S', async ({ folder, startApp }) => {
  const docPath = writeFile(folder, 'draft.md', encodeUtf16leWithMark('旧的一行\r\nold line\r\n'));
  const app = await startApp();

  await app.openThroughDialog(docPath);
  await app.waitForView('the document shown', (v) => v.fileLabel.startsWith(docPath));

  // Back to editing; type at the end as a person would, then the shortcut.
  await app.click('#toggle');
  await app.waitForView('edit mode', (v) => !v.editorHidden);
  await app.type('新的 text');
  const typed = await app.waitForView('typed text', (v) => v.editor.endsWith('新的 text'));
  assert.equal(typed.fileLabel, `${docPath} *`);

  await app.pressSaveShortcut();
  const saved = await app.waitForView('"已保存"', (v) => v.status === '已保存');
  assert.equal(saved.fileLabel, docPath, 'the marker is gone');
  assert.equal(readFileSync(docPath).toString('hex'), Buffer.from(saved.editor, 'utf8').toString('hex'),
    'the file holds the editor text as UTF-8 with LF and no mark');
  assert.deepEqual(readdirSync(folder).sort(), ['draft.md'], 'no temporary file is left');

  // In read mode the shortcut saves too and renders again.
  await app.click('#toggle');
  await app.waitForView('read mode', (v) => !v.previewHidden);
  await app.setEditorText('# 再次保存\n');
  await app.pressSaveShortcut();
  const again = await app.waitForView('the second save', (v) => v.fileLabel === docPath);
  assert.match(again.previewHtml, /<h1>再次保存<\/h1>/);
  assert.equal(readFileSync(docPath, 'utf8'), '# 再次保存\n');
  assert.deepEqual(readdirSync(folder).sort(), ['draft.md']);

  // A long text in edit mode: Chinese, an emoji, quotes, backslashes, CR LF.
  await app.click('#toggle');
  await app.waitForView('edit mode again', (v) => !v.editorHidden);
  const long = '长文本 "quoted" \\ 😀\r\n'.repeat(20000);
  await app.setEditorText(long);
  await app.waitForView('the long text marked unsaved', (v) => v.fileLabel === `${docPath} *`);
  await app.pressSaveShortcut();
  const longSaved = await app.waitForView('the long text saved',
    (v) => v.fileLabel === docPath && v.status === '已保存');
  assert.ok(longSaved.editor.length >= 300000 && longSaved.editor.includes('长文本 "quoted" \\ 😀'));
  assert.ok(readFileSync(docPath).equals(Buffer.from(longSaved.editor, 'utf8')),
    'the file holds the long text as UTF-8');
  assert.deepEqual(readdirSync(folder).sort(), ['draft.md']);
});
