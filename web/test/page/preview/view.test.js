import { describe, expect, test } from 'vitest';
import { denseMarkdown } from '../../../samples/index.js';
import { createMarkdownRenderer } from '../../../src/preview/markdown.js';
import {
  calls, copyFromPreview, pageSuite, previewHeadingTop, previewRendered, resolveNext, scrollHeadingTo, settled, typeInEditor,
} from '../harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

describe('preview of a large document', () => {
  // Large enough that the page hands the render to its worker and places
  // the blocks over many frames.
  const dense = denseMarkdown(1024 * 1024);
  const LARGE = dense.slice(0, dense.lastIndexOf('\n## ')) + '\n\n![last](img/last.png)\n';
  const renderer = createMarkdownRenderer();

  // Follows the preview from the first placed block to the end of the render.
  const watchPreview = (page) => page.evaluate(() => {
    const preview = document.getElementById('preview');
    window.__watch = { firstWhileBusy: false, mutations: 0 };
    new MutationObserver(() => {
      window.__watch.mutations += 1;
      if (preview.firstElementChild && preview.getAttribute('aria-busy') === 'true') window.__watch.firstWhileBusy = true;
    }).observe(preview, { childList: true });
  });

  // The preview's markup beside the same HTML parsed by the browser; what
  // the image loader wrote on the images is left out. A render held in
  // groups gives its whole markup to a copy of the whole.
  const sameAsWhole = async (page, html) => {
    const grouped = await page.evaluate(() => document.getElementById('preview').firstElementChild?.localName === 'div');
    if (grouped) return (await copyFromPreview(page))?.html === html;
    return sameAsFlat(page, html);
  };
  const sameAsFlat = (page, html) => page.evaluate((wanted) => {
    const probe = document.createElement('article');
    probe.innerHTML = wanted;
    const shown = document.getElementById('preview').cloneNode(true);
    for (const image of shown.querySelectorAll('img')) {
      image.removeAttribute('data-source-path');
      if (image.classList.contains('image-load-failed')) {
        image.removeAttribute('class');
        image.removeAttribute('title');
      }
    }
    return probe.innerHTML === shown.innerHTML;
  }, html);

  test('the top shows first; the final preview is the whole render, with its images asked for', async () => {
    const page = await start();
    await watchPreview(page);
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\big.md', LARGE));
    await previewRendered(page);
    expect(await page.evaluate(() => window.__watch.firstWhileBusy)).toBe(true);
    expect(await sameAsWhole(page, renderer.render(LARGE))).toBe(true);
    // Pictures are asked for as their part of the preview comes near.
    expect((await calls(page)).slice(1)).toEqual([]);
    await page.keyboard.press('Control+End');
    await page.waitForFunction(() => window.__host.calls.length === 2);
    expect((await calls(page)).slice(1)).toEqual([
      { name: 'read_image_data', args: { path: 'C:\\notes\\img\\last.png' }, hasOptions: false },
    ]);
  }, 300_000);

  // The reader halfway down, heading `name` 30 px below the view's top.
  const OFFSET = 30;
  async function readAt(page, name, share) {
    await page.evaluate((at) => {
      const preview = document.getElementById('preview');
      preview.scrollTop = preview.scrollHeight * at;
    }, share);
    await settled(page);
    await page.waitForFunction((wanted) => [...document.querySelectorAll('#preview h2')].some((h) => h.textContent === wanted), name);
    await scrollHeadingTo(page, name, OFFSET);
    await settled(page);
    expect(Math.abs((await previewHeadingTop(page, name)) - OFFSET)).toBeLessThanOrEqual(1);
  }

  test.each([
    ['in the heading at the reader\'s place', 'EDITED ', (text, at) => at + 3],
    ['above the reader\'s place, adding lines', 'New paragraph\n\nand another.\n\n', () => 0],
  ])('after an edit %s, the first frame shows the new text there; the whole render follows', async (row, typed, caretAt) => {
    const page = await start();
    await page.evaluate(() => { window.__host.rules.read_image_data = (call) => call.reject('图片不存在'); });
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\big.md', LARGE));
    await previewRendered(page);
    const sections = LARGE.split('\n## ').length;
    const number = Math.floor(sections / 2);
    const name = `Section ${number}: notes on “item ${number}”`;
    await readAt(page, name, number / sections);

    await page.click('#toggle');
    const at = LARGE.indexOf(`## Section ${number}:`);
    const caret = caretAt(LARGE, at);
    await page.evaluate((position) => document.getElementById('editor').setSelectionRange(position), caret);
    await typeInEditor(page, typed);
    const edited = LARGE.slice(0, caret) + typed + LARGE.slice(caret);
    const shownName = caret > at ? `EDITED ${name}` : name;

    // The frame after the click: the reader's heading, as now written, where
    // it was; and again after going to the editor and back at once, while
    // the whole render has not come.
    const frames = await page.evaluate((wanted) => new Promise((done) => {
      const preview = document.getElementById('preview');
      const toggle = document.getElementById('toggle');
      const top = () => {
        const heading = [...preview.querySelectorAll('h2')].find((h) => h.textContent === wanted);
        return heading ? heading.getBoundingClientRect().top - preview.getBoundingClientRect().top : null;
      };
      const nextFrame = () => new Promise((frame) => requestAnimationFrame(() => setTimeout(frame, 0)));
      toggle.click();
      nextFrame().then(() => {
        const first = top();
        toggle.click();
        toggle.click();
        return nextFrame().then(() => done([first, top()]));
      });
    }), shownName);
    for (const [i, shown] of frames.entries()) {
      expect(shown, `${row}: the heading in frame ${i}`).not.toBeNull();
      expect(Math.abs(shown - OFFSET), `${row}: frame ${i}`).toBeLessThanOrEqual(2);
    }

    await previewRendered(page);
    await settled(page);
    expect(Math.abs((await previewHeadingTop(page, shownName)) - OFFSET), row).toBeLessThanOrEqual(2);
    expect(await sameAsWhole(page, renderer.render(edited)), row).toBe(true);
  }, 300_000);

  test('a newer Open, and New, stop an unfinished render', async () => {
    const page = await start();
    const second = LARGE.replaceAll('Section', 'Part');
    await page.evaluate(() => { window.__host.rules.read_image_data = (call) => call.reject('图片不存在'); });
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\first.md', LARGE));
    await page.waitForFunction(() => document.getElementById('preview').getAttribute('aria-busy') === 'true');
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\second.md', second));
    await previewRendered(page);
    expect(await sameAsWhole(page, renderer.render(second))).toBe(true);

    await page.click('#toggle');
    await typeInEditor(page, ' ');
    await page.click('#toggle');
    await page.waitForFunction(() => document.getElementById('preview').getAttribute('aria-busy') === 'true');
    await watchPreview(page);
    await page.click('#new');
    const before = await page.evaluate(() => window.__watch.mutations);
    // Long enough for a render left running to place more blocks.
    for (let i = 0; i < 20; i += 1) await settled(page);
    expect(await page.evaluate(() => window.__watch.mutations)).toBe(before);
    expect(await page.evaluate(() => document.getElementById('preview').hasAttribute('aria-busy'))).toBe(false);
  }, 300_000);
});
