// A new render of the preview keeps the block that was at the top of the
// view where it was: after a round trip through edit mode and after
// Control+S in read mode, while the pictures above it load again.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { solidPng, writeFile } from '../lib/fixtures.mjs';
import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

const SECTIONS = 160;
const MARKED = 'Section 120';
const OFFSET = 40;

// Long enough that the render is placed over many frames; every section
// has a picture that takes room only once its data arrives.
const MARKDOWN = Array.from({ length: SECTIONS }, (_, i) => [
  `## Section ${i}`,
  '',
  `Paragraph ${i} about the pictures of this section. `.repeat(6),
  '',
  `![picture ${i}](img/p${i % 4}.png)`,
  '',
  `- point one of ${i}`,
  `- point two of ${i}`,
  '',
].join('\n')).join('\n');

// Where the marked heading sits below the top of the preview's view.
const MARKED_TOP = `
  const preview = document.querySelector('#preview');
  const heading = [...preview.querySelectorAll('h2')].find((h) => h.textContent === arguments[0]);
  return heading ? heading.getBoundingClientRect().top - preview.getBoundingClientRect().top : null;`;

const ALL_PICTURES_SHOWN = `
  const images = [...document.querySelectorAll('#preview img')];
  return images.length === arguments[0] && images.every((img) => img.src.startsWith('data:') && img.complete && img.naturalHeight > 0);`;

await scenario('the reading place is kept across renders', async ({ folder, startApp }) => {
  mkdirSync(path.join(folder, 'img'));
  for (let i = 0; i < 4; i += 1) writeFile(folder, `img/p${i}.png`, solidPng(480, 160 + 40 * i));
  const docPath = writeFile(folder, 'pictures.md', Buffer.from(MARKDOWN, 'utf8'));
  const app = await startApp();

  const renderedWithPictures = async (what) => {
    await app.waitForPreview(what);
    await waitFor(`${what}: every picture shown`, () => app.session.execute(ALL_PICTURES_SHOWN, SECTIONS));
  };
  const markedTop = () => app.session.execute(MARKED_TOP, MARKED);
  const assertKept = async (what) => {
    const top = await markedTop();
    assert.ok(Math.abs(top - OFFSET) <= 2, `${what}: "${MARKED}" at ${top} px, was at ${OFFSET} px`);
  };

  await app.openThroughDialog(docPath);
  await renderedWithPictures('the opened document');
  await app.session.execute(`
    const preview = document.querySelector('#preview');
    preview.scrollTop += arguments[0] - arguments[1];`, await markedTop(), OFFSET);
  assert.ok(Math.abs((await markedTop()) - OFFSET) <= 1, 'scrolled to the marked heading');

  await app.click('#toggle');
  await app.waitForView('edit mode', (v) => !v.editorHidden);
  await app.click('#toggle');
  await renderedWithPictures('back in read mode');
  await assertKept('after edit → read');

  await app.pressSaveShortcut();
  await app.waitForView('"已保存"', (v) => v.status === '已保存');
  await renderedWithPictures('after the save');
  await assertKept('after Control+S in read mode');
});
