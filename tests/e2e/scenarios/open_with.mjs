// A file named when the program starts ("Open With") shows exactly as the
// same file opened through the Open dialog: text, encoding, read mode,
// marker and preview. A file that cannot be opened leaves the empty document
// and says why, as a failed Open does; the page's later Open still works.

import assert from 'node:assert/strict';

import { encodeGbk, encodeUtf16leWithMark, writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

const GBK_TEXT = [
  '# 中文文档',
  '',
  '这是一个用国标码保存的文件，里面有足够多的汉字，让编码检测能够可靠地判断出它的编码。',
  '',
].join('\n');

// What both roads must show alike; the status line is left out, since the
// dialog's own road may be given a status of its own.
const shownDocument = ({ fileLabel, count, toggle, editor, editorHidden, previewHidden, previewHtml }) =>
  ({ fileLabel, count, toggle, editor, editorHidden, previewHidden, previewHtml });

await scenario('open with: a file given at start', async ({ folder, startApp }) => {
  const files = [
    writeFile(folder, 'legacy.txt', encodeGbk(GBK_TEXT)),
    writeFile(folder, 'wide.markdown', encodeUtf16leWithMark('第一行\r\n第二行\r\n')),
  ];

  for (const file of files) {
    const launched = await startApp({ args: [file] });
    // The preview's renderer comes in after the first paint, so a file given
    // at start may wait for it: the view is read once its render is placed.
    const atStart = await launched.waitForPreview(`${file} shown at start`, (v) => v.fileLabel.startsWith(file));
    assert.equal(atStart.status, '就绪');
    await launched.quit();

    const opened = await startApp();
    await opened.openThroughDialog(file);
    const throughDialog = await opened.waitForPreview(`${file} opened through the dialog`,
      (v) => v.fileLabel.startsWith(file));
    assert.deepEqual(shownDocument(atStart), shownDocument(throughDialog), file);
    await opened.quit();
  }

  const missing = `${folder}/gone.md`;
  const failed = await startApp({ args: [missing] });
  const view = await failed.waitForView('the failure in the status line', (v) => v.status !== '就绪');
  assert.equal(view.status, '打开失败：No such file or directory (os error 2)');
  assert.equal(view.fileLabel, '未打开文件');
  assert.equal(view.editor, '');
  assert.equal(view.toggle, '阅读');
  // The page asked once; Open afterwards is the user's as always.
  await failed.openThroughDialog(files[0]);
  await failed.waitForView('Open after the failed start', (v) => v.fileLabel === files[0]);
});
