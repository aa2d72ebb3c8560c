import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { createMarkdownRenderer, parseIntoBlocks } from '../../src/preview/markdown.js';
import { focusEditor, pageSuite, previewRendered, resolveNext, setEditorText, settled } from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

// The page's query module, served on its own so a test can call it in the
// browser beside the elements it describes.
const FIND_QUERY = readFileSync(new URL('../../src/find-query.js', import.meta.url), 'utf8');
const { start } = pageSuite({ extra: { '/find-query.js': FIND_QUERY } });

const bar = '.find-bar';
const countOf = (page) => page.$eval(`${bar} .find-count`, (node) => node.textContent);
// The count as shown once counting is over (while counting, the last
// count stays and the count is busy).
const waitForCount = (page, text) => page.waitForFunction((wanted) => {
  const count = document.querySelector('.find-bar .find-count');
  return count?.textContent === wanted && !count.hasAttribute('aria-busy');
}, text);
const editorText = (page) => page.evaluate(() => document.getElementById('editor').value);
const caretToStart = (page) => page.evaluate(() => document.getElementById('editor').setSelectionRange(0));

async function openFile(page, path, text) {
  await page.click('#open');
  await resolveNext(page, record(path, text));
  await page.waitForFunction((wanted) => document.getElementById('file-label').textContent.startsWith(wanted), path);
}

// A text in the editor, the caret at its start, the bar open (with the
// replacement row when `replace`), the options ticked and the query typed.
async function findInEditor(page, text, { search, replace, caseSensitive, wholeWord, regexp, key = 'Control+f' }) {
  await setEditorText(page, text);
  await caretToStart(page);
  await page.keyboard.press(key);
  for (const [name, on] of [['case', caseSensitive], ['word', wholeWord], ['regexp', regexp]]) {
    if (on) await page.check(`${bar} input[name="${name}"]`);
  }
  if (replace !== undefined) await page.fill(`${bar} .find-replace-field`, replace);
  await page.focus(`${bar} .find-field`);
  await page.keyboard.type(search);
}

describe('find and replace in the editor', () => {
  // [row, text, query and options, count shown, replacement, text after "全部替换"]
  const cases = [
    ['Chinese', '中文测试，还是中文', { search: '中文' }, '第 1 个，共 2 个', '汉语', '汉语测试，还是汉语'],
    ['emoji', 'a😀b😀c😀', { search: '😀' }, '第 1 个，共 3 个', '🙂', 'a🙂b🙂c🙂'],
    ['mixed case, any case', 'Apple apple APPLE', { search: 'aPPle' }, '第 1 个，共 3 个', 'pear', 'pear pear pear'],
    ['mixed case, case kept', 'Apple apple APPLE', { search: 'apple', caseSensitive: true }, '第 1 个，共 1 个', 'pear', 'Apple pear APPLE'],
    ['whole word', 'cat concat cat_x cats cat.', { search: 'cat', wholeWord: true }, '第 1 个，共 2 个', 'dog', 'dog concat cat_x cats dog.'],
    ['whole word in Chinese', '中文 中文字', { search: '中文', wholeWord: true }, '第 1 个，共 1 个', 'X', 'X 中文字'],
    ['groups in the replacement', 'John Smith, Jane Doe', { search: '(\\w+) (\\w+)', regexp: true }, '第 1 个，共 2 个', '$2 $1', 'Smith John, Doe Jane'],
    ['plain text is not a pattern', 'a.b axb (a.b)', { search: '(a.b)' }, '第 1 个，共 1 个', '$1$&', 'a.b axb $1$&'],
    ['a pattern over lines', 'one\ntwo\nthree', { search: 'o\\nt', regexp: true }, '第 1 个，共 1 个', '-', 'one\ntw-hree'],
    ['nothing found', 'hello', { search: 'xyz' }, '无结果', 'q', 'hello'],
    ['empty query', 'hello', { search: '' }, '', 'q', 'hello'],
    ['invalid expression', 'a(b', { search: 'a(', regexp: true }, '正则表达式无效', 'q', 'a(b'],
  ];
  test.each(cases)('%s', async (row, text, query, count, replacement, replaced) => {
    const page = await start();
    await findInEditor(page, text, { ...query, replace: replacement, key: 'Control+h' });
    if (count) await waitForCount(page, count);
    else await settled(page);
    expect(await countOf(page), row).toBe(count);
    await page.click(`${bar} .find-replace-all`);
    await settled(page);
    expect(await editorText(page), row).toBe(replaced);
  });

  test('Return, F3 and the buttons step round past either end; Escape gives the match to the editor', async () => {
    const page = await start();
    await findInEditor(page, 'x1 x2\nx3', { search: 'x' });
    await waitForCount(page, '第 1 个，共 3 个');
    // [key or button, count after it]
    const steps = [
      ['Enter', '第 2 个，共 3 个'], ['Enter', '第 3 个，共 3 个'], ['Enter', '第 1 个，共 3 个'],
      ['Shift+Enter', '第 3 个，共 3 个'], ['F3', '第 1 个，共 3 个'], ['Shift+F3', '第 3 个，共 3 个'],
      ['.find-next', '第 1 个，共 3 个'], ['.find-previous', '第 3 个，共 3 个'], ['.find-previous', '第 2 个，共 3 个'],
    ];
    for (const [how, count] of steps) {
      if (how.startsWith('.')) await page.click(`${bar} ${how}`);
      else await page.keyboard.press(how);
      await waitForCount(page, count);
    }
    await page.focus(`${bar} .find-field`);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.find-bar'));
    // Opened again, the selected match is the query and the current one.
    await page.keyboard.press('Control+h');
    await waitForCount(page, '第 2 个，共 3 个');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.find-bar'));
    // The second match is selected in the editor: typing replaces it.
    await page.keyboard.type('Y');
    expect(await editorText(page)).toBe('x1 Y2\nx3');
  });

  test('"全部替换" is one edit: the marker and count follow, one undo takes it back', async () => {
    const page = await start();
    await openFile(page, 'C:\\n\\a.md', 'a-b-c-d');
    await page.click('#toggle');
    await focusEditor(page);
    await page.keyboard.press('Control+h');
    await page.keyboard.type('-');
    await waitForCount(page, '第 1 个，共 3 个');
    await page.fill(`${bar} .find-replace-field`, '+');
    await page.click(`${bar} .find-replace-all`);
    await waitForCount(page, '无结果');
    expect(await editorText(page)).toBe('a+b+c+d');
    expect(await page.textContent('#file-label')).toBe('C:\\n\\a.md *');
    await focusEditor(page);
    await page.keyboard.press('Control+z');
    await waitForCount(page, '第 1 个，共 3 个');
    expect(await editorText(page)).toBe('a-b-c-d');
    expect(await page.textContent('#file-label')).toBe('C:\\n\\a.md');
  });

  test('"替换" replaces the selected match and goes on to the next', async () => {
    const page = await start();
    await findInEditor(page, 'ab ab ab', { search: 'ab', replace: 'X', key: 'Control+h' });
    await waitForCount(page, '第 1 个，共 3 个');
    await page.click(`${bar} .find-replace`);
    await waitForCount(page, '第 1 个，共 2 个');
    expect(await editorText(page)).toBe('X ab ab');
    await page.focus(`${bar} .find-replace-field`);
    await page.keyboard.press('Enter');
    await waitForCount(page, '第 1 个，共 1 个');
    expect(await editorText(page)).toBe('X X ab');
  });

  test('the keys work wherever the focus is; Control+F hides the replacement row, a selection becomes the query', async () => {
    const page = await start();
    await setEditorText(page, 'one two one');
    await page.evaluate(() => document.getElementById('editor').setSelectionRange(4, 7));
    await page.focus('#save');
    await page.keyboard.press('Control+h');
    expect(await page.isVisible(`${bar} .find-replace-field`)).toBe(true);
    expect(await page.$eval(`${bar} .find-field`, (field) => [field.value, document.activeElement === field])).toEqual(['two', true]);
    await waitForCount(page, '第 1 个，共 1 个');
    await page.focus('#toggle');
    await page.keyboard.press('Control+f');
    expect(await page.isVisible(`${bar} .find-replace-field`)).toBe(false);
    // Named for assistive technology, in Chinese throughout.
    const texts = (selector, read) => page.$$eval(selector, (nodes, how) => nodes.map((node) => (how === 'label' ? node.getAttribute('aria-label') : node.textContent)), read);
    expect(await texts(`${bar} input[type=text]`, 'label')).toEqual(['查找', '替换']);
    expect(await texts(`${bar} button`, 'text')).toEqual(['上一个', '下一个', '关闭', '替换', '全部替换']);
    expect(await texts(`${bar} label`, 'text')).toEqual(['区分大小写', '全字匹配', '正则表达式']);
  });
});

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
