// Opening documents through the real Open dialog: the encodings a user meets,
// and what read mode shows.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { visibleWindows } from '../lib/desktop.mjs';
import { PNG_BYTES, encodeGbk, encodeUtf16leWithMark, writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

const MARKDOWN = [
  '# 标题',
  '',
  'Some *plain* text.',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '![dot](img/dot.png)',
  '',
  '![gone](img/missing.png)',
  '',
].join('\n');

const GBK_TEXT = [
  '# 中文文档',
  '',
  '这是一个用国标码保存的文件，里面有足够多的汉字，让编码检测能够可靠地判断出它的编码。',
  '第二段落：编辑器应当把它正确地读成中文，而不是乱码。',
  '',
].join('\n');

const UTF16_TEXT = '第一行\r\n第二行\r\n';

await scenario('open documents through the dialog', async ({ folder, startApp }) => {
  mkdirSync(path.join(folder, 'img'));
  writeFile(folder, 'img/dot.png', PNG_BYTES);
  const utf8Path = writeFile(folder, 'notes.md', Buffer.from(MARKDOWN, 'utf8'));
  const gbkPath = writeFile(folder, 'legacy.txt', encodeGbk(GBK_TEXT));
  const utf16Path = writeFile(folder, 'wide.markdown', encodeUtf16leWithMark(UTF16_TEXT));

  const app = await startApp();

  // UTF-8 Markdown: read mode, a highlighted fence, one image loaded and one failed.
  await app.openThroughDialog(utf8Path);
  let view = await app.waitForView('the UTF-8 document shown', (v) => v.fileLabel === utf8Path);
  assert.equal(view.editor, MARKDOWN);
  assert.equal(view.toggle, '编辑');
  assert.equal(view.previewHidden, false);
  assert.equal(view.editorHidden, true);
  assert.equal(view.count, `${MARKDOWN.length} 字符`);
  const fence = await app.session.execute(`
    const pre = document.querySelector('#preview pre.hljs');
    return pre && { code: pre.textContent, tokens: pre.querySelectorAll('code span[class^="hljs-"]').length };`);
  assert.ok(fence, 'the fence is a pre with the hljs class');
  assert.equal(fence.code, 'const answer = 42;\n');
  assert.ok(fence.tokens > 0, 'the fence holds highlight spans');
  assert.match(view.previewHtml, /<h1>标题<\/h1>/);
  assert.match(view.previewHtml, /<em>plain<\/em>/);

  view = await app.waitForView('both images settled',
    (v) => v.images.length === 2 && v.images[0].src.startsWith('data:') && v.images[1].className.includes('image-load-failed'));
  assert.equal(view.images[0].src, `data:image/png;base64,${PNG_BYTES.toString('base64')}`);
  assert.equal(view.images[0].className, '');
  assert.equal(view.images[1].title, '本地图片无法读取');
  const loaded = await app.session.execute(`
    const img = document.querySelector('#preview img');
    return img.complete && img.naturalWidth;`);
  assert.equal(loaded, 2, 'the data URL displays');

  // GBK: decoded to the same Chinese text, no marker.
  await app.openThroughDialog(gbkPath);
  view = await app.waitForView('the GBK document shown', (v) => v.fileLabel === gbkPath);
  assert.equal(view.editor, GBK_TEXT);
  assert.match(view.previewHtml, /<h1>中文文档<\/h1>/);

  // UTF-16 LE with CR LF: the editor reports LF, so the text counts as changed.
  await app.openThroughDialog(utf16Path);
  view = await app.waitForView('the UTF-16 document shown', (v) => v.fileLabel.startsWith(utf16Path));
  assert.equal(view.editor, UTF16_TEXT.replaceAll('\r\n', '\n'));
  assert.equal(view.fileLabel, `${utf16Path} *`);
  assert.match(view.previewHtml, /第一行\n第二行/);

  const titles = (await visibleWindows()).map((w) => w.title);
  assert.deepEqual(titles, ['Quillmere'], 'one window, its title unchanged by opening');
});
