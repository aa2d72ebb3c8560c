import { describe, expect, test } from 'vitest';
import { createMarkdownRenderer } from '../../src/preview/markdown.js';
import {
  calls, editorHasFocus, pageSuite, pageView, rejectNext, resolveNext, setEditorText, settled, typeInEditor,
} from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

describe('editing', () => {
  test('start state', async () => {
    const page = await start();
    expect(await pageView(page)).toMatchObject({
      fileLabel: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
      editorHidden: false, previewHidden: true, editor: '', previewHtml: '',
    });
    expect(await calls(page)).toEqual([]);
  });

  test('typing marks the document and counts UTF-16 code units', async () => {
    const page = await start();
    await page.click('#editor');
    // [row, action, label, count]
    const steps = [
      ['one letter', () => page.keyboard.type('a'), '未打开文件 *', '1 字符'],
      ['letter deleted', () => page.keyboard.press('Backspace'), '未打开文件', '0 字符'],
      ['emoji counts two', () => page.keyboard.insertText('😀'), '未打开文件 *', '2 字符'],
      ['line break counts one', () => page.keyboard.press('Enter'), '未打开文件 *', '3 字符'],
    ];
    for (const [row, act, label, count] of steps) {
      await act();
      const view = await pageView(page);
      expect({ row, fileLabel: view.fileLabel, count: view.count }).toEqual({ row, fileLabel: label, count });
    }
  });

  test('toggle switches modes and renders the text', async () => {
    const page = await start();
    await setEditorText(page, '# Title\n\n```js\nlet a = 1;\n```');
    await page.click('#toggle');
    let view = await pageView(page);
    expect(view).toMatchObject({ toggle: '编辑', editorHidden: true, previewHidden: false });
    expect(view.previewHtml).toContain('<h1>Title</h1>');
    expect(view.previewHtml).toContain('<pre class="hljs"><code><span class="hljs-keyword">let</span>');
    await page.click('#toggle');
    view = await pageView(page);
    expect(view).toMatchObject({ toggle: '阅读', editorHidden: false, previewHidden: true });
    expect(view.previewHtml).toContain('<h1>Title</h1>');
  });

  // A preview of over 2,000 blocks waits outside the document while the
  // editor shows; a shorter one stays hidden in place. Either comes back as
  // it was.
  const SHORT = '# Doc\n\n![a](a.png)';
  const LONG = SHORT + '\n\n' + 'para\n\n'.repeat(3000);
  // [row, document, what happens between leaving read mode and coming back, rendered again]
  const returns = [
    ['no edit', SHORT, async () => {}, false],
    ['an edit', SHORT, (page) => typeInEditor(page, ' more'), true],
    ['no edit, a long preview', LONG, async () => {}, false],
    ['an edit, a long preview', LONG, (page) => typeInEditor(page, ' more'), true],
  ];
  test.each(returns)('back in read mode after %s', async (row, text, between, renderedAgain) => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\doc.md', text));
    await page.waitForFunction(() => window.__host.calls.length === 2);
    await page.evaluate(() => { document.querySelector('#preview h1').dataset.old = 'yes'; });
    await page.click('#toggle');
    const hiddenBlocks = await page.evaluate(() => document.getElementById('preview').childElementCount);
    expect(hiddenBlocks === 0, row).toBe(text === LONG);
    await between(page);
    await page.click('#toggle');
    await settled(page);
    const old = await page.evaluate(() => document.querySelector('#preview h1').dataset.old);
    expect({ row, kept: old === 'yes', calls: (await calls(page)).length })
      .toEqual({ row, kept: !renderedAgain, calls: renderedAgain ? 3 : 2 });
    const shown = await page.evaluate(() => {
      const preview = document.getElementById('preview').cloneNode(true);
      // What the image loader wrote is left out.
      for (const image of preview.querySelectorAll('img')) {
        for (const name of ['data-source-path', 'class', 'title']) image.removeAttribute(name);
        image.setAttribute('src', 'a.png');
      }
      delete preview.querySelector('h1').dataset.old;
      return preview.innerHTML;
    });
    const { editor } = await pageView(page);
    expect(shown === createMarkdownRenderer().render(editor), row).toBe(true);
  });

  // A short preview stays laid out while hidden, drawn behind the
  // workspace, so coming back lays out nothing; it must still leave the
  // workspace, the eye, assistive technology and the keyboard to the editor.
  test('the hidden preview takes no room, shows nothing and takes no click, focus or selection', async () => {
    const page = await start();
    await setEditorText(page, '# Doc\n\n[a link](https://example.com/a)\n\n' + 'A paragraph.\n\n'.repeat(200));
    await page.click('#toggle');
    await page.waitForFunction(() => document.querySelectorAll('#preview p').length === 201);
    await page.click('#toggle');
    const facts = await page.evaluate(() => {
      const box = (selector) => JSON.stringify(document.querySelector(selector).getBoundingClientRect());
      const preview = document.getElementById('preview');
      const workspace = document.querySelector('.workspace');
      const editor = document.getElementById('editor').getBoundingClientRect();
      const x = editor.left + editor.width / 2;
      const y = editor.top + editor.height / 2;
      // Top first: whatever of the preview lies here lies under the
      // workspace's own opaque background.
      const stack = document.elementsFromPoint(x, y);
      const firstOfPreview = stack.findIndex((element) => preview.contains(element));
      return {
        editorFillsWorkspace: box('#editor') === box('.workspace'),
        hitInEditor: document.getElementById('editor').contains(stack[0]),
        previewUnderWorkspace: firstOfPreview === -1 || firstOfPreview > stack.indexOf(workspace),
        workspaceOpaque: getComputedStyle(workspace).backgroundColor === 'rgb(255, 255, 255)',
        hiddenFromAssistiveTechnology: preview.getAttribute('aria-hidden') === 'true',
        pageScrolls: document.documentElement.scrollHeight > window.innerHeight,
      };
    });
    expect(facts).toEqual({
      editorFillsWorkspace: true, hitInEditor: true, previewUnderWorkspace: true, workspaceOpaque: true,
      hiddenFromAssistiveTechnology: true, pageScrolls: false,
    });
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.closest('[id]')?.id);
    await page.click('#editor');
    await page.keyboard.press('Tab');
    expect(await focused(), 'Tab from the editor').toBe('new');
    // The preview keeps the last render; Select All from the toolbar takes
    // the editor's new text and none of it.
    await setEditorText(page, 'Other words.');
    await page.focus('#new');
    await page.keyboard.press('Control+a');
    await page.waitForFunction(() => !window.getSelection().toString().includes('A paragraph.'));
    expect(await page.evaluate(() => window.getSelection().toString())).toContain('Other words.');
    await page.click('#toggle');
    expect(await page.evaluate(() => document.getElementById('preview').hasAttribute('aria-hidden'))).toBe(false);
  });

  test('every HTML tag shows as text in the preview', async () => {
    const page = await start();
    await setEditorText(page, '<script>window.ran = 1</script>\n\n<img src=x onerror="window.ran = 2"> <b>bold</b>');
    await page.click('#toggle');
    const result = await page.evaluate(() => ({
      text: document.getElementById('preview').textContent,
      elements: document.querySelectorAll('#preview script, #preview img, #preview b').length,
      ran: window.ran,
    }));
    expect(result.elements).toBe(0);
    expect(result.ran).toBeUndefined();
    expect(result.text).toContain('<b>bold</b>');
  });
});

describe('open and save', () => {
  test('open shows the document in read mode; CR LF is marked at once', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\crlf.md', 'one\r\ntwo\r\n'));
    await page.waitForFunction(() => document.getElementById('toggle').textContent === '编辑');
    const view = await pageView(page);
    expect(view).toMatchObject({
      fileLabel: 'C:\\notes\\crlf.md *', count: '8 字符', status: '就绪',
      editorHidden: true, previewHidden: false, editor: 'one\ntwo\n',
    });
    expect(view.previewHtml).toBe('<p>one\ntwo</p>\n');
    expect(await calls(page)).toEqual([{ name: 'open_document', args: {}, hasOptions: false }]);
    // Saving sends LF line breaks.
    await page.click('#save');
    await resolveNext(page, record('C:\\notes\\crlf.md', 'one\ntwo\n'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await calls(page))[1].args).toEqual({ path: 'C:\\notes\\crlf.md', text: 'one\ntwo\n' });
    expect((await pageView(page)).fileLabel).toBe('C:\\notes\\crlf.md');
  });

  test('open of a damaged file says how many places could not be decoded', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, { ...record('C:\\notes\\cut.md', '会议\uFFFD\n'), undecodable: 3 });
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    expect(await pageView(page)).toMatchObject({
      fileLabel: 'C:\\notes\\cut.md', status: '已打开，3 处无法解码的字节显示为 �', editor: '会议\uFFFD\n',
    });
  });

  test('open of an empty file from edit mode with unsaved text', async () => {
    const page = await start();
    await setEditorText(page, 'unsaved');
    await page.click('#open');
    await resolveNext(page, record('/home/ann/empty.md', ''));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    expect(await pageView(page)).toMatchObject({
      fileLabel: '/home/ann/empty.md', status: '就绪', count: '0 字符', toggle: '编辑',
      editorHidden: true, previewHidden: false, editor: '', previewHtml: '',
    });
  });

  test('save without a path, then with one; the status stays after typing', async () => {
    const page = await start();
    await setEditorText(page, 'hello');
    await page.click('#save');
    await resolveNext(page, record('C:\\notes\\new.md', 'hello'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect(await pageView(page)).toMatchObject({ fileLabel: 'C:\\notes\\new.md', count: '5 字符' });
    await typeInEditor(page, '!');
    expect(await pageView(page)).toMatchObject({ fileLabel: 'C:\\notes\\new.md *', status: '已保存' });
    await page.click('#save');
    await resolveNext(page, record('C:\\notes\\new.md', 'hello!'));
    await page.waitForFunction(() => document.getElementById('file-label').textContent === 'C:\\notes\\new.md');
    expect((await calls(page)).map((call) => call.args)).toEqual([
      { path: null, text: 'hello' },
      { path: 'C:\\notes\\new.md', text: 'hello!' },
    ]);
  });

  test('text typed while a save is under way stays marked', async () => {
    const page = await start();
    await setEditorText(page, 'draft');
    await page.click('#save');
    await typeInEditor(page, ' more');
    await resolveNext(page, record('C:\\notes\\d.md', 'draft'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await pageView(page)).fileLabel).toBe('C:\\notes\\d.md *');
    await setEditorText(page, 'draft');
    expect((await pageView(page)).fileLabel).toBe('C:\\notes\\d.md');
  });

  // [row, mode, key]
  const shortcuts = [
    ['Control+S in edit mode', 'edit', 'Control+s'],
    ['Meta+S in edit mode', 'edit', 'Meta+s'],
    ['Control+S in read mode', 'read', 'Control+s'],
    ['Meta+S in read mode', 'read', 'Meta+s'],
    ['Control+Shift+S', 'edit', 'Control+Shift+S'],
  ];
  test.each(shortcuts)('%s saves and suppresses the default', async (row, mode, key) => {
    const page = await start();
    await setEditorText(page, '# Doc\n\n![a](a.png)');
    if (mode === 'read') await page.click('#toggle');
    await page.evaluate(() => {
      window.addEventListener('keydown', (event) => { window.lastKeyPrevented = event.defaultPrevented; });
      const heading = document.querySelector('#preview h1');
      if (heading) heading.dataset.old = 'yes';
    });
    await page.keyboard.press(key);
    await resolveNext(page, record('C:\\notes\\doc.md', '# Doc\n\n![a](a.png)'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect(await page.evaluate(() => window.lastKeyPrevented), row).toBe(true);
    const [save] = await calls(page);
    expect(save, row).toEqual({ name: 'save_document', args: { path: null, text: '# Doc\n\n![a](a.png)' }, hasOptions: false });
    if (mode === 'read') {
      // Rendered again, and the new render asks for its image.
      expect(await page.evaluate(() => document.querySelector('#preview h1').dataset.old), row).toBeUndefined();
      await page.waitForFunction(() => window.__host.calls.length === 2);
      expect((await calls(page))[1], row).toMatchObject({ name: 'read_image_data', args: { path: 'C:\\notes\\a.png' } });
    }
  });

  test('plain S and Control+other keys do not save', async () => {
    const page = await start();
    await page.click('#editor');
    await page.keyboard.press('s');
    await page.keyboard.press('Control+a');
    await settled(page);
    expect(await calls(page)).toEqual([]);
  });

  // [row, button, outcome, value, status shown]
  const unchanged = [
    ['cancelled open', '#open', 'resolve', null, '就绪'],
    ['failed open', '#open', 'reject', '无法打开文件', '打开失败：无法打开文件'],
    ['cancelled save', '#save', 'resolve', null, '就绪'],
    ['failed save', '#save', 'reject', '磁盘已满 (os error 28)', '保存失败：磁盘已满 (os error 28)'],
  ];
  test.each(unchanged)('%s changes nothing but the status', async (row, button, outcome, value, status) => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\a.md', 'text'));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    await page.click('#toggle');
    await typeInEditor(page, ' more');
    const before = await pageView(page);
    await page.click(button);
    if (outcome === 'resolve') await resolveNext(page, value);
    else await rejectNext(page, value);
    await settled(page);
    expect(await pageView(page), row).toEqual({ ...before, status });
  });

  test('after a failed save the next one says it saved', async () => {
    const page = await start();
    await setEditorText(page, 'draft');
    await page.click('#save');
    await rejectNext(page, 'Permission denied (os error 13)');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('保存失败：'));
    expect(await pageView(page)).toMatchObject({
      fileLabel: '未打开文件 *', status: '保存失败：Permission denied (os error 13)', editor: 'draft',
    });
    await page.click('#save');
    await resolveNext(page, record('/home/ann/draft.md', 'draft'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await pageView(page)).fileLabel).toBe('/home/ann/draft.md');
  });

  test('new from read mode with a long preview: read mode then shows the empty document', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\long.md', 'para\n\n'.repeat(3000)));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    await page.click('#new');
    expect(await pageView(page)).toMatchObject({ editor: '', editorHidden: false, previewHidden: true, previewHtml: '' });
    await page.click('#toggle');
    await settled(page);
    expect(await pageView(page)).toMatchObject({ previewHidden: false, previewHtml: '' });
  });

  test('new from read mode empties the editor and focuses it', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\a.md', 'some text'));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    await page.click('#new');
    const view = await pageView(page);
    expect(view).toMatchObject({
      fileLabel: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
      editorHidden: false, previewHidden: true, editor: '',
    });
    expect(view.previewHtml).toContain('some text');
    expect(await editorHasFocus(page)).toBe(true);
  });
});

describe('a file given at start', () => {
  const START = {
    fileLabel: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
    editorHidden: false, previewHidden: true, editor: '', previewHtml: '',
  };

  test('the page asks once and shows the file as Open shows it', async () => {
    const page = await start({ holdLaunch: true });
    expect(await calls(page)).toEqual([{ name: 'take_launch_document', args: {}, hasOptions: false }]);
    await resolveNext(page, record('/home/ann/笔记.md', '# Hi\r\n'));
    await page.waitForFunction(() => document.getElementById('toggle').textContent === '编辑');
    expect(await pageView(page)).toMatchObject({
      fileLabel: '/home/ann/笔记.md *', status: '就绪', count: '5 字符', toggle: '编辑',
      editorHidden: true, previewHidden: false, editor: '# Hi\n', previewHtml: '<h1>Hi</h1>\n',
    });
    expect(await calls(page)).toHaveLength(1);
  });

  test('a file that cannot be opened leaves the empty document and says why', async () => {
    const page = await start({ holdLaunch: true });
    await rejectNext(page, 'No such file or directory (os error 2)');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '就绪');
    expect(await pageView(page)).toMatchObject({
      ...START, status: '打开失败：No such file or directory (os error 2)',
    });
  });

  test('without a file the start view stays; the question is asked once', async () => {
    const page = await start();
    await settled(page);
    expect(await pageView(page)).toMatchObject(START);
    expect(await page.evaluate(() => window.__host.launchCalls)).toBe(1);
  });
});
