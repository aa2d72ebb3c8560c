// A preview of more than 2,000 top-level blocks is held in groups, of which
// only those near the reader hold their markup. A reader notices nothing
// but speed: the groups' markup is the whole render, a copy carries all of
// it, Control+End shows the end, the reading place is kept, pictures are
// asked for once, under the view.
import { describe, expect, test } from 'vitest';
import { denseMarkdown } from '../../../samples/index.js';
import { createMarkdownRenderer } from '../../../src/preview/markdown.js';
import {
  calls, copyFromPreview, pageSuite, previewHeadingTop, previewRendered, resolveNext, scrollHeadingTo, settled,
  typeInEditor,
} from '../harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });
const renderer = createMarkdownRenderer();
const { start } = pageSuite();

const MB = 1024 * 1024;
// Cut at a section's start, so the text ends in a whole section.
const dense = (bytes) => {
  const text = denseMarkdown(bytes);
  return text.slice(0, text.lastIndexOf('\n## ') + 1);
};

async function openDocument(page, text, path = 'C:\\notes\\long.md') {
  await page.click('#open');
  await resolveNext(page, record(path, text));
  await page.waitForFunction(() => document.getElementById('editor').hidden);
  await previewRendered(page);
}

// The preview's markup as the page holds it: its groups (plain divs), each
// with its markup or empty, the whole markup from a copy, and whether each
// group that holds markup holds it in order as a part of the whole (after
// both are parsed by the browser, without what the image loader wrote).
async function groupedMarkup(page) {
  const copied = await copyFromPreview(page);
  const facts = await page.evaluate((html) => {
    const preview = document.getElementById('preview');
    const groups = [...preview.children];
    const clean = (node) => {
      const copy = node.cloneNode(true);
      for (const image of copy.querySelectorAll('img')) {
        for (const name of ['data-source-path', 'class', 'title']) image.removeAttribute(name);
        if (image.src.startsWith('data:')) image.setAttribute('src', image.dataset.was ?? image.getAttribute('src'));
      }
      return copy.innerHTML;
    };
    const probe = document.createElement('div');
    probe.innerHTML = html ?? '';
    const whole = probe.innerHTML;
    let from = 0;
    let inOrder = true;
    for (const group of groups) {
      if (group.childNodes.length === 0) continue;
      const at = whole.indexOf(clean(group), from);
      if (at < 0) inOrder = false;
      else from = at;
    }
    return {
      plain: groups.every((group) => group.localName === 'div'
        && [...group.attributes].every((attribute) => attribute.name === 'style')),
      groups: groups.length,
      holding: groups.filter((group) => group.childNodes.length > 0).length,
      inOrder,
    };
  }, copied?.html);
  return { ...facts, copied };
}

describe('a long preview in groups', () => {
  test.each([
    ['1 MB', MB],
    ['10 MB', 10 * MB],
  ])('%s: the groups hold the whole render; a few screens hold markup; a copy carries it all', async (label, bytes) => {
    const text = dense(bytes);
    const page = await start();
    await openDocument(page, text);
    const markup = await groupedMarkup(page);
    const whole = renderer.render(text);
    expect(markup.copied.html === whole, `${label}: copied HTML is the whole render`).toBe(true);
    expect(markup).toMatchObject({ plain: true, inOrder: true });
    expect(markup.groups).toBeGreaterThan(10);
    expect(markup.holding).toBeLessThan(markup.groups / 4);
    const lastLine = text.trimEnd().split('\n').at(-2);
    expect(markup.copied.text.startsWith('Section 0: notes on “item 0”')).toBe(true);
    expect(markup.copied.text).toContain(lastLine.replace(/^ +/, ''));
  }, 600_000);

  test('reading down the whole preview shows every group as its part of the render', async () => {
    const text = dense(MB);
    const page = await start();
    await openDocument(page, text);
    const shown = await page.evaluate(async () => {
      const preview = document.getElementById('preview');
      const seen = new Map();
      const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      for (;;) {
        [...preview.children].forEach((group, i) => {
          if (group.childNodes.length > 0) seen.set(i, group.innerHTML);
        });
        if (preview.scrollTop + preview.clientHeight >= preview.scrollHeight - 1) break;
        preview.scrollTop += preview.clientHeight;
        await frame();
      }
      return { count: preview.children.length, seen: [...seen.entries()].sort((a, b) => a[0] - b[0]).map((e) => e[1]) };
    });
    expect(shown.seen.length).toBe(shown.count);
    const probe = await page.evaluate((html) => {
      const element = document.createElement('div');
      element.innerHTML = html;
      return element.innerHTML;
    }, renderer.render(text));
    expect(shown.seen.join('') === probe).toBe(true);
  }, 600_000);

  // Groups far from the reader stand at a height estimated from their
  // markup, learnt from those placed, each document for itself.
  test('the scroll bar stands for the whole document: within 5% of the whole render laid out', async () => {
    const text = dense(MB);
    const page = await start();
    // Chinese prose takes more height per character than these notes.
    const prose = Array.from({ length: 3000 }, (_, i) => `第${i}段。` + '他们在山下的小镇上住了很多年，'.repeat(12)).join('\n\n');
    await openDocument(page, prose, 'C:\\notes\\prose.md');
    await page.evaluate(() => { document.getElementById('preview').scrollTop = 1e9; });
    await settled(page);
    await openDocument(page, text);
    const heights = await page.evaluate((html) => {
      const preview = document.getElementById('preview');
      const grouped = preview.scrollHeight;
      const whole = document.createElement('article');
      whole.innerHTML = html;
      preview.id = 'preview-idle';
      preview.hidden = true;
      whole.id = 'preview';
      preview.parentNode.append(whole);
      const flat = whole.scrollHeight;
      whole.remove();
      preview.id = 'preview';
      preview.hidden = false;
      return { grouped, flat };
    }, renderer.render(text));
    expect(Math.abs(heights.grouped / heights.flat - 1), JSON.stringify(heights)).toBeLessThan(0.05);
  }, 300_000);

  test('Control+End shows the end of the document; Control+Home its top', async () => {
    const text = dense(MB);
    const page = await start();
    await openDocument(page, text);
    await page.click('#preview h2');
    await page.keyboard.press('Control+End');
    const lastShown = () => page.evaluate(() => {
      const preview = document.getElementById('preview');
      const box = preview.getBoundingClientRect();
      const last = preview.lastElementChild.lastElementChild;
      if (!last) return false;
      const r = last.getBoundingClientRect();
      return r.bottom <= box.bottom + 1 && r.bottom > box.top && preview.scrollTop + preview.clientHeight >= preview.scrollHeight - 1;
    });
    await page.waitForFunction(() => {
      const preview = document.getElementById('preview');
      return preview.scrollTop > 0 && preview.lastElementChild.childNodes.length > 0;
    });
    await settled(page);
    expect(await lastShown()).toBe(true);
    const lastBlock = await page.evaluate(() => document.getElementById('preview').lastElementChild.lastElementChild.textContent);
    expect(lastBlock).toContain('return sorted(result, reverse=True)');
    await page.keyboard.press('Control+Home');
    await page.waitForFunction(() => document.getElementById('preview').scrollTop === 0);
    await settled(page);
    expect(await page.evaluate(() => document.querySelector('#preview h2').textContent)).toBe('Section 0: notes on “item 0”');
  }, 300_000);

  test('flat markup at 2,000 blocks; groups from 2,001', async () => {
    // Long enough to go to the worker; each paragraph is one block.
    const paragraphs = (count) => Array.from({ length: count }, (_, i) => `Paragraph ${i} `.padEnd(40, 'x')).join('\n\n') + '\n';
    const fence = '```\n' + 'a line of code\n'.repeat(15_000) + '```\n';
    for (const [count, grouped, text] of [
      [2000, false, paragraphs(2000)],
      [2001, true, paragraphs(2001)],
      // A first screen of short blocks promises thousands more, but one
      // long block follows: flat after all.
      [1501, false, paragraphs(1500) + '\n' + fence],
      // Grouped from the first screen on, whose first block a reference at
      // the end changes.
      [6002, true, 'See [the notes][n].\n\n' + paragraphs(6000) + '\n[n]: https://example.com/n\n'],
    ]) {
      expect(text.length).toBeGreaterThan(64 * 1024);
      const page = await start();
      await openDocument(page, text);
      const shown = await page.evaluate(() => {
        const preview = document.getElementById('preview');
        return { first: preview.firstElementChild.localName, html: preview.innerHTML };
      });
      expect({ count, first: shown.first }).toEqual({ count, first: grouped ? 'div' : 'p' });
      if (!grouped) expect(shown.html === renderer.render(text)).toBe(true);
      else expect((await copyFromPreview(page)).html === renderer.render(text)).toBe(true);
      await page.close();
    }
  }, 300_000);
});

describe('pictures and the reading place in a long preview', () => {
  const SECTIONS = 900;
  const MARKED = 'Section 600';
  const OFFSET = 40;
  const text = Array.from({ length: SECTIONS }, (_, i) => [
    `## Section ${i}`,
    '',
    `Paragraph ${i} about the pictures of this section. `.repeat(4),
    '',
    `![picture ${i}](img/p${i}.png)`,
    '',
    `- point one of ${i}`,
    `- point two of ${i}`,
    '',
  ].join('\n')).join('\n');

  // Every picture is answered with a picture 160 px high, once its render
  // asks; the calls are counted by path.
  const answerPictures = (page) => page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 480;
    canvas.height = 160;
    const context = canvas.getContext('2d');
    context.fillStyle = '#3a7';
    context.fillRect(0, 0, 480, 160);
    const picture = canvas.toDataURL('image/png');
    window.__host.rules.read_image_data = (call) => setTimeout(() => call.resolve(picture), 5);
  });
  const asked = async (page) => (await calls(page)).filter((call) => call.name === 'read_image_data').map((call) => call.args.path);
  const markedTop = (page) => previewHeadingTop(page, MARKED);
  const picturesShown = (page) => page.waitForFunction(() => [...document.querySelectorAll('#preview img')]
    .every((img) => img.src.startsWith('data:') && img.complete && img.naturalHeight > 0), null, { polling: 100 });

  test('pictures are asked for under the view, once; the place is kept across edit ↔ read and Control+S', async () => {
    const page = await start();
    await answerPictures(page);
    await openDocument(page, text, 'C:\\notes\\pictures.md');
    await picturesShown(page);
    const first = await asked(page);
    // Only pictures near the top were asked for, each once.
    expect(first.length).toBeGreaterThan(0);
    expect(first.length).toBeLessThan(SECTIONS / 4);
    expect(new Set(first).size).toBe(first.length);
    expect(first).toContain('C:\\notes\\img\\p0.png');

    // Down to the marked heading: its pictures are asked for as it comes near.
    await page.evaluate((marked) => {
      const preview = document.getElementById('preview');
      const index = Number(marked.split(' ')[1]);
      preview.scrollTop = preview.scrollHeight * (index / 900);
    }, MARKED);
    await settled(page);
    await page.waitForFunction((marked) => [...document.querySelectorAll('#preview h2')].some((h) => h.textContent === marked), MARKED);
    await picturesShown(page);
    await settled(page);
    await scrollHeadingTo(page, MARKED, OFFSET);
    await settled(page);
    await picturesShown(page);
    await settled(page);
    expect(Math.abs((await markedTop(page)) - OFFSET)).toBeLessThanOrEqual(1);
    const down = await asked(page);
    expect(down).toContain('C:\\notes\\img\\p600.png');

    // Back to the top and down again: nothing is asked anew.
    const before = (await asked(page)).length;
    await page.evaluate(() => { document.getElementById('preview').scrollTop = 0; });
    await settled(page);
    await picturesShown(page);
    expect((await asked(page)).length).toBe(before);
    await page.evaluate(([marked, offset]) => {
      const preview = document.getElementById('preview');
      preview.scrollTop = preview.scrollHeight * (600 / 900);
    }, [MARKED, OFFSET]);
    await settled(page);
    await picturesShown(page);
    expect((await asked(page)).length).toBe(before);
    await scrollHeadingTo(page, MARKED, OFFSET);
    await settled(page);

    const assertKept = async (what) => {
      await picturesShown(page);
      await settled(page);
      const top = await markedTop(page);
      expect(Math.abs(top - OFFSET), `${what}: "${MARKED}" at ${top} px, was at ${OFFSET} px`).toBeLessThanOrEqual(2);
    };
    // Edit mode and back without an edit: the same render, nothing asked.
    await page.click('#toggle');
    await page.click('#toggle');
    await assertKept('after edit → read');
    expect((await asked(page)).length).toBe(before);

    // An edit: a new render, its pictures asked for anew, the place kept.
    await page.click('#toggle');
    await typeInEditor(page, 'x');
    await page.click('#toggle');
    await previewRendered(page);
    await assertKept('after an edit');

    // Control+S in read mode with the edit unsaved: rendered again.
    await page.evaluate(() => document.getElementById('preview').focus());
    await page.keyboard.press('Control+s');
    await resolveNext(page, record('C:\\notes\\pictures2.md', 'ignored'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    await previewRendered(page);
    await assertKept('after Control+S in read mode');
  }, 300_000);
});
