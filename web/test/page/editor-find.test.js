import { describe, expect, test } from 'vitest';
import { bar, openFile, waitForCount } from './find-steps.js';
import { focusEditor, pageSuite, setEditorText, settled } from './harness.js';

const { start } = pageSuite();

const countOf = (page) => page.$eval(`${bar} .find-count`, (node) => node.textContent);
const editorText = (page) => page.evaluate(() => document.getElementById('editor').value);
const caretToStart = (page) => page.evaluate(() => document.getElementById('editor').setSelectionRange(0));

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
