import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { createMarkdownRenderer, parseIntoBlocks } from '../../src/preview/markdown.js';
import { bar, openFile, waitForCount } from './find-steps.js';
import { pageSuite, previewRendered, resolveNext } from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

// The page's query module, served on its own so a test can call it in the
// browser beside the elements it describes.
const FIND_QUERY = readFileSync(new URL('../../src/find-query.js', import.meta.url), 'utf8');
const { start } = pageSuite({ extra: { '/find-query.js': FIND_QUERY } });

// A document whose words sit in a heading, bold text, a table cell and a
// code block, and in the link's text.
const RICH = [
  '# The word heading', '', 'Some **bold word** here and a [word link](https://example.com).', '',
  '| a | b |', '|---|---|', '| cell word | x |', '', '```js', 'const word = 1;', '```', '',
].join('\n');

// The text each mark covers and the tag of its closest element.
const marks = (page) => page.evaluate(() => {
  const describe = (name) => Array.from(CSS.highlights.get(name) ?? [], (range) => [range.toString(), range.startContainer.parentElement.closest('h1,strong,a,td,code,p').tagName]);
  return { all: describe('find-match'), current: describe('find-current') };
});

describe('find in read mode', () => {
  test('a block\'s text, read from its HTML, is the text of its element', async () => {
    const page = await start();
    const renderer = createMarkdownRenderer();
    const markdown = [
      '# A & B <c> "q"', 'Some **bold** and [link "x"](https://e.com/?a=1&b=2), ![alt](p.png) and `a<b>`.',
      '| a | b |\n|:--|--:|\n| c&d | é&nbsp;f |', '```js\nconst a = "<b>" && \'x\'; // &amp;\n```', '```\n<i>&copy;</i>\n```',
      '- one\n- two\n  1. three', '> quote\n> more', '---', '    indented <x>', 'www.example.com and a@b.cn',
      'Tom\'s "quotes" -- (c) 😀',
    ].join('\n\n');
    const parsed = parseIntoBlocks(renderer, markdown);
    const blocks = Array.from({ length: parsed.count }, (_, i) => parsed.render(i, i + 1));
    const compare = (textOfBlockHtml, htmls) => htmls.map((html) => {
      const template = document.createElement('template');
      template.innerHTML = html;
      return [template.content.children.length, textOfBlockHtml(html) === template.content.firstElementChild.textContent];
    });
    // Written out as text: the test runner would rewrite an import() in a function.
    const compared = await page.evaluate(
      `import('/find-query.js').then((module) => (${compare})(module.textOfBlockHtml, ${JSON.stringify(blocks)}))`);
    expect(compared).toEqual(blocks.map(() => [1, true]));
  });

  test('finds rendered text in a heading, bold, a link, a table cell and code; Escape removes every mark', async () => {
    const page = await start();
    await openFile(page, 'C:\\n\\rich.md', RICH);
    await previewRendered(page);
    const before = await page.$eval('#preview', (node) => node.innerHTML);
    await page.focus('#new');
    await page.keyboard.press('Control+f');
    expect(await page.isVisible(`${bar} .find-replace-field`)).toBe(false);
    await page.keyboard.type('WORD');
    await waitForCount(page, '第 1 个，共 5 个');
    expect(await marks(page)).toEqual({
      current: [['word', 'H1']],
      all: [['word', 'STRONG'], ['word', 'A'], ['word', 'TD'], ['word', 'CODE']],
    });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await waitForCount(page, '第 3 个，共 5 个');
    expect((await marks(page)).current).toEqual([['word', 'A']]);
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.press('Shift+Enter');
    await waitForCount(page, '第 5 个，共 5 个');
    expect((await marks(page)).current).toEqual([['word', 'CODE']]);
    // The source's Markdown is not searched: the rendered text is.
    await page.fill(`${bar} .find-field`, '**bold');
    await waitForCount(page, '无结果');
    await page.fill(`${bar} .find-field`, 'bold word here');
    await waitForCount(page, '第 1 个，共 1 个');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.find-bar'));
    expect(await marks(page)).toEqual({ all: [], current: [] });
    expect(await page.$eval('#preview', (node) => node.innerHTML)).toBe(before);
  });

  test('finds text the preview has not placed yet, and marks it once placed', async () => {
    const page = await start();
    const filler = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i} of filler text.`).join('\n\n');
    const text = `${filler}\n\nThe needle is **here**.\n`;
    await page.click('#open');
    // Frames are held: the worker's blocks arrive, but none is placed.
    await page.evaluate(() => {
      window.__frames = [];
      window.__requestAnimationFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => window.__frames.push(callback);
    });
    await resolveNext(page, record('C:\\n\\long.md', text));
    await page.keyboard.press('Control+f');
    await page.keyboard.type('needle is here');
    await waitForCount(page, '第 1 个，共 1 个');
    // A render of over 2,000 blocks is held in groups, and showing a match
    // places its group at once; otherwise the block waits for its frame,
    // and nothing is marked until then.
    const grouped = await page.evaluate(() => document.getElementById('preview').firstElementChild?.localName === 'div');
    expect(grouped).toBe(true);
    const placedAtOnce = await page.evaluate(() => document.getElementById('preview').textContent.includes('needle'));
    expect(placedAtOnce).toBe(grouped);
    if (!placedAtOnce) expect(await marks(page)).toEqual({ all: [], current: [] });
    await page.evaluate(() => {
      window.requestAnimationFrame = window.__requestAnimationFrame;
      for (const callback of window.__frames.splice(0)) window.requestAnimationFrame(callback);
    });
    await page.waitForFunction(() => CSS.highlights.get('find-current')?.size === 1, null, { timeout: 60_000 });
    const shown = await page.evaluate(() => {
      const range = Array.from(CSS.highlights.get('find-current'))[0];
      const rect = range.getBoundingClientRect();
      const view = document.getElementById('preview').getBoundingClientRect();
      return { text: range.toString(), inView: rect.top >= view.top && rect.bottom <= view.bottom };
    });
    expect(shown).toEqual({ text: 'needle is here', inView: true });
  }, 120_000);

  test('switching to edit mode closes the read-mode bar; Control+H in read mode finds only', async () => {
    const page = await start();
    await openFile(page, 'C:\\n\\rich.md', RICH);
    await previewRendered(page);
    await page.keyboard.press('Control+h');
    expect(await page.isVisible(`${bar} .find-field`)).toBe(true);
    expect(await page.$(`${bar} .find-replace-field`)).toBe(null);
    await page.keyboard.type('word');
    await waitForCount(page, '第 1 个，共 5 个');
    // Escape closes the bar also with the focus outside it.
    await page.focus('#save');
    await page.keyboard.press('Escape');
    expect(await page.$(bar)).toBe(null);
    await page.keyboard.press('Control+f');
    await waitForCount(page, '第 1 个，共 5 个');
    await page.click('#toggle');
    expect(await page.$(bar)).toBe(null);
    expect(await marks(page)).toEqual({ all: [], current: [] });
  });
});
