import { describe, expect, test } from 'vitest';
import {
  calls, editorFacts, focusEditor, pageSuite, pageView, resolveNext, setEditorText, settled, typeInEditor,
} from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

async function openThroughToolbar(page, path, text) {
  await page.click('#open');
  await resolveNext(page, record(path, text));
  await page.waitForFunction((wanted) => document.getElementById('file-label').textContent.startsWith(wanted), path);
}

async function backToEditing(page) {
  await page.click('#toggle');
  await page.waitForFunction(() => !document.getElementById('editor').hidden);
}

const shown = async (page) => {
  const { fileLabel, count, editor } = await pageView(page);
  return { fileLabel, count, editor };
};

describe('the unsaved marker', () => {
  // [row, keys pressed in the editor of the opened "hello", label, text]
  const steps = [
    ['a letter typed', ['!'], 'C:\\n\\a.md *', 'hello!'],
    ['and deleted again', ['!', 'Backspace'], 'C:\\n\\a.md', 'hello'],
    ['the last letter replaced by itself', ['Backspace', 'o'], 'C:\\n\\a.md', 'hello'],
    ['a line break typed and deleted', ['Enter', 'Backspace'], 'C:\\n\\a.md', 'hello'],
    ['a letter typed and undone', ['x', 'Control+z'], 'C:\\n\\a.md', 'hello'],
  ];
  test.each(steps)('%s', async (row, keys, label, text) => {
    const page = await start();
    await openThroughToolbar(page, 'C:\\n\\a.md', 'hello');
    await backToEditing(page);
    await focusEditor(page);
    for (const key of keys) await page.keyboard.press(key);
    expect(await shown(page), row).toEqual({ fileLabel: label, count: `${text.length} 字符`, editor: text });
  });

  // [row, opened text, text in the editor]
  const lineBreaks = [
    ['CR LF', 'one\r\ntwo\r\n', 'one\ntwo\n'],
    ['lone CR', 'one\rtwo', 'one\ntwo'],
    ['mixed', 'a\r\nb\rc\nd', 'a\nb\nc\nd'],
  ];
  test.each(lineBreaks)('%s: marked at once, saved with LF, then unmarked', async (row, opened, text) => {
    const page = await start();
    await openThroughToolbar(page, 'C:\\n\\b.md', opened);
    expect(await shown(page), row).toEqual({ fileLabel: 'C:\\n\\b.md *', count: `${text.length} 字符`, editor: text });
    await page.keyboard.press('Control+s');
    await resolveNext(page, record('C:\\n\\b.md', text));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await calls(page))[1].args, row).toEqual({ path: 'C:\\n\\b.md', text });
    expect((await shown(page)).fileLabel, row).toBe('C:\\n\\b.md');
  });
});

describe('the placeholder', () => {
  test('shows while the editor is empty', async () => {
    const page = await start();
    const placeholder = async () => (await editorFacts(page)).shownPlaceholder;
    expect(await placeholder()).toBe('打开或新建一个 Markdown 文件');
    await typeInEditor(page, 'a');
    expect(await placeholder()).toBeNull();
    await page.keyboard.press('Backspace');
    expect(await placeholder()).toBe('打开或新建一个 Markdown 文件');
    await openThroughToolbar(page, 'C:\\n\\d.md', 'text');
    await backToEditing(page);
    expect(await placeholder()).toBeNull();
    await page.click('#new');
    expect(await placeholder()).toBe('打开或新建一个 Markdown 文件');
  });
});

describe('undo and redo', () => {
  test('Control+Z undoes; Control+Shift+Z and Control+Y redo', async () => {
    const page = await start();
    // A line break begins a new step of history.
    await typeInEditor(page, 'one');
    await page.keyboard.press('Enter');
    await page.keyboard.type('two');
    // [row, key, text after it]
    const steps = [
      ['undo', 'Control+z', 'one'],
      ['undo again', 'Control+z', ''],
      ['nothing left to undo', 'Control+z', ''],
      ['redo with Control+Shift+Z', 'Control+Shift+z', 'one'],
      ['redo with Control+Y', 'Control+y', 'one\ntwo'],
      ['nothing left to redo', 'Control+y', 'one\ntwo'],
    ];
    for (const [row, key, text] of steps) {
      await page.keyboard.press(key);
      expect((await shown(page)).editor, row).toBe(text);
    }
    expect(await shown(page)).toEqual({ fileLabel: '未打开文件 *', count: '7 字符', editor: 'one\ntwo' });
  });

  // [row, how the next document comes]
  const fresh = [
    ['New', (page) => page.click('#new')],
    ['Open', async (page) => {
      await openThroughToolbar(page, 'C:\\n\\c.md', 'opened');
      await backToEditing(page);
    }],
  ];
  test.each(fresh)('undo does not reach back across %s', async (row, next) => {
    const page = await start();
    await typeInEditor(page, 'old words');
    await next(page);
    const before = await shown(page);
    await focusEditor(page);
    await page.keyboard.press('Control+z');
    await settled(page);
    expect(await shown(page), row).toEqual(before);
    await page.keyboard.type('!');
    await page.keyboard.press('Control+z');
    expect(await shown(page), row).toEqual(before);
  });
});

describe('input methods', () => {
  test('a composition commits its text once, counted and marked', async () => {
    const page = await start();
    await setEditorText(page, 'ab');
    const cdp = await page.context().newCDPSession(page);
    // Pinyin typed into the input method, then the chosen characters.
    await cdp.send('Input.imeSetComposition', { text: 'zhong', selectionStart: 5, selectionEnd: 5 });
    await cdp.send('Input.imeSetComposition', { text: 'zhongwen', selectionStart: 8, selectionEnd: 8 });
    await cdp.send('Input.imeSetComposition', { text: '中文', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '中文' });
    await settled(page);
    expect(await shown(page)).toEqual({ fileLabel: '未打开文件 *', count: '4 字符', editor: 'ab中文' });
    // The next key lands after the committed text.
    await page.keyboard.type('!');
    expect((await shown(page)).editor).toBe('ab中文!');
    await cdp.detach();
  });
});
