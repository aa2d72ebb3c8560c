// Read mode shows the document alone: Control+A selects it and a copy
// carries only its rendered text; long words, addresses, inline code and wide
// tables stay inside the page's column.

import assert from 'node:assert/strict';

import { clipboardText } from '../lib/desktop.mjs';
import { Keys } from '../lib/webdriver.mjs';
import { waitFor } from '../lib/poll.mjs';
import { writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

const LONG_WORD = 'Donaudampfschifffahrtsgesellschaft'.repeat(12);
const LONG_ADDRESS = 'https://example.com/' + 'very-long-path-segment/'.repeat(20) + 'end';
const LONG_CODE = 'some_identifier_that_goes_on_'.repeat(15);
const WIDE_TABLE = [
  '| ' + Array.from({ length: 16 }, (_, i) => `column heading ${i}`).join(' | ') + ' |',
  '|' + '---|'.repeat(16),
  '| ' + Array.from({ length: 16 }, (_, i) => `cell text ${i}`).join(' | ') + ' |',
].join('\n');

const MARKDOWN = [
  '# 读书笔记',
  '',
  'First paragraph with **bold** words.',
  '',
  LONG_WORD,
  '',
  `See ${LONG_ADDRESS} for more.`,
  '',
  `Call \`${LONG_CODE}\` now.`,
  '',
  WIDE_TABLE,
  '',
  'Last line.',
  '',
].join('\n');

await scenario('read mode: select-all, copy and wide content', async ({ folder, startApp }) => {
  const docPath = writeFile(folder, 'notes.md', Buffer.from(MARKDOWN, 'utf8'));
  const app = await startApp();
  await app.openThroughDialog(docPath);
  await app.waitForPreview('the document rendered', (v) => v.fileLabel === docPath);

  // Select-all takes the document only; a copy carries its rendered text.
  await app.session.chord(Keys.CONTROL, 'a');
  const selection = await waitFor('a selection', async () => {
    const text = await app.session.execute('return window.getSelection().toString();');
    return text.includes('Last line.') && text;
  });
  const previewText = await app.session.execute("return document.querySelector('#preview').innerText;");
  assert.equal(selection.trim(), previewText.trim());
  await app.session.chord(Keys.CONTROL, 'c');
  const copied = await waitFor('the copy on the clipboard', async () => {
    const text = await clipboardText();
    return text && text.includes('Last line.') && text;
  });
  assert.ok(copied.startsWith('读书笔记'), `copy begins with the heading: ${copied.slice(0, 40)}`);
  for (const chrome of ['Quillmere', '打开', '保存', '就绪', '字符', docPath]) {
    assert.ok(!copied.includes(chrome), `the copy holds no "${chrome}"`);
  }
  assert.ok(copied.includes('First paragraph with bold words.'));

  // Every block's box stays inside the column; the table scrolls in its own.
  const boxes = await app.session.execute(`
    const preview = document.querySelector('#preview');
    const style = getComputedStyle(preview);
    const box = preview.getBoundingClientRect();
    const column = { left: box.left + parseFloat(style.paddingLeft), right: box.right - parseFloat(style.paddingRight) };
    const table = preview.querySelector('table');
    const cell = preview.querySelector('td');
    return {
      column,
      previewScrolls: preview.scrollWidth > preview.clientWidth,
      blocks: [...preview.children].map((e) => {
        const r = e.getBoundingClientRect();
        return { tag: e.localName, left: r.left, right: r.right };
      }),
      code: preview.querySelector('p code').getBoundingClientRect().right,
      table: { scrollWidth: table.scrollWidth, clientWidth: table.clientWidth },
      cell: { border: getComputedStyle(cell).borderTopWidth, padding: getComputedStyle(cell).paddingLeft },
    };`);
  assert.equal(boxes.previewScrolls, false, 'the preview itself never scrolls sideways');
  assert.equal(boxes.blocks.length, 7);
  for (const block of boxes.blocks) {
    assert.ok(block.left >= boxes.column.left - 0.5 && block.right <= boxes.column.right + 0.5,
      `${block.tag} ${block.left}–${block.right} inside ${boxes.column.left}–${boxes.column.right}`);
  }
  assert.ok(boxes.code <= boxes.column.right + 0.5, 'inline code wraps inside the column');
  assert.ok(boxes.table.scrollWidth > boxes.table.clientWidth, 'the wide table scrolls in its own box');
  assert.deepEqual(boxes.cell, { border: '1px', padding: '13px' });
});
