// Damaged files opened through the real Open dialog: a UTF-8 note whose
// last character an interrupted copy cut in half, and a GBK note with one
// stray byte. Each opens as its own text with U+FFFD at the fault, and the
// status line says so before the user can save over it.

import assert from 'node:assert/strict';

import { encodeGbk, writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

const NOTE = '# 会议记录\n\n明天上午十点讨论新的项目计划。\n';
const STATUS = '已打开，1 处无法解码的字节显示为 �';

await scenario('damaged files open as their text and say so', async ({ folder, startApp }) => {
  // 会议记录 … 计划。\n, then the first two bytes of 实.
  const cutPath = writeFile(folder, 'cut.md', Buffer.concat([Buffer.from(NOTE, 'utf8'), Buffer.from([0xe5, 0xae])]));
  // A stray lead byte before the line break that ends the heading.
  const gbk = encodeGbk(NOTE);
  const lineEnd = gbk.indexOf(0x0a);
  const strayPath = writeFile(folder, 'stray.txt',
    Buffer.concat([gbk.subarray(0, lineEnd), Buffer.from([0xbb]), gbk.subarray(lineEnd)]));

  const app = await startApp();
  await app.openThroughDialog(cutPath);
  let view = await app.waitForView('the cut UTF-8 note shown', (v) => v.fileLabel === cutPath);
  assert.equal(view.editor, `${NOTE}\ufffd`);
  assert.equal(view.status, STATUS);

  await app.openThroughDialog(strayPath);
  view = await app.waitForView('the GBK note shown', (v) => v.fileLabel === strayPath);
  assert.equal(view.editor, NOTE.replace('\n', '\ufffd\n'));
  assert.equal(view.status, STATUS);
  assert.match(view.previewHtml, /<h1>会议记录\ufffd<\/h1>/);
});
