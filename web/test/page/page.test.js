import { describe, expect, test } from 'vitest';
import { denseMarkdown } from '../../samples/index.js';
import { createMarkdownRenderer } from '../../src/preview/markdown.js';
import {
  calls, copyFromPreview, editorFacts, editorHasFocus, pageSuite, previewRendered, rejectNext, resolveNext, setEditorText,
  settled, typeInEditor, visibleState,
} from './harness.js';

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

// A script of the page's own origin that tries what the policy forbids.
const PROBE = `
  try { window.probeEval = eval('"ran"'); } catch (error) { window.probeEval = error.name; }
  try { window.probeFunction = new Function('return "ran"')(); } catch (error) { window.probeFunction = error.name; }
`;

const { start, origin } = pageSuite({ extra: { '/probe.js': PROBE } });

describe('document and element tree', () => {
  test('index.html has the head in order, script before stylesheet', async () => {
    const html = await (await fetch(origin() + '/')).text();
    const order = [
      '<!doctype html>',
      '<html lang="zh-CN">',
      '<meta charset="UTF-8"',
      '<meta name="viewport" content="width=device-width, initial-scale=1.0"',
      '<meta name="referrer" content="no-referrer"',
      '<title>Quillmere</title>',
      '<script type="module" crossorigin src="/assets/index-',
      '<link rel="stylesheet" crossorigin href="/assets/index-',
      '<div id="app"></div>',
    ];
    let at = -1;
    for (const piece of order) {
      const found = html.indexOf(piece, at + 1);
      expect(found, piece).toBeGreaterThan(at);
      at = found;
    }
    expect(html).toMatch(/src="\/assets\/index-[\w-]+\.js"/);
    expect(html).toMatch(/href="\/assets\/index-[\w-]+\.css"/);
    expect(html.match(/<script/g)).toHaveLength(1);
  });

  test('element tree, texts and attributes', async () => {
    const page = await start();
    const tree = await page.evaluate(() => {
      // The editor is a component with a tree of its own; its facts are
      // checked below.
      const describeNode = (node) => (node.id === 'editor' ? { tag: 'editor', id: node.id } : {
        tag: node.localName,
        attributes: Object.fromEntries(Array.from(node.attributes, (a) => [a.name, a.value])),
        text: node.children.length ? undefined : node.textContent,
        children: Array.from(node.children, describeNode),
      });
      return { body: document.body.children.length, app: describeNode(document.getElementById('app')) };
    });
    expect(tree.body).toBe(1);
    const leaf = (tag, attributes, text = '') => ({ tag, attributes, text, children: [] });
    expect(tree.app).toEqual({
      tag: 'div',
      attributes: { id: 'app' },
      text: undefined,
      children: [
        {
          tag: 'header', attributes: { class: 'toolbar' }, text: undefined,
          children: [
            leaf('strong', {}, 'Quillmere'),
            leaf('span', { id: 'file-label', role: 'note' }, '未打开文件'),
            leaf('button', { id: 'new' }, '新建'),
            leaf('button', { id: 'open' }, '打开'),
            leaf('button', { id: 'save' }, '保存'),
            leaf('button', { id: 'toggle' }, '阅读'),
          ],
        },
        {
          tag: 'main', attributes: { class: 'workspace' }, text: undefined,
          children: [
            { tag: 'editor', id: 'editor' },
            leaf('article', { id: 'preview', hidden: '' }),
          ],
        },
        {
          tag: 'footer', attributes: {}, text: undefined,
          children: [
            leaf('span', { id: 'status', role: 'status' }, '就绪'),
            leaf('span', { id: 'count', role: 'note', 'aria-label': '字符数', 'aria-live': 'off' }, '0 字符'),
          ],
        },
      ],
    });
    expect(await editorFacts(page)).toEqual({
      role: 'textbox', multiline: 'true', name: '打开或新建一个 Markdown 文件',
      placeholder: '打开或新建一个 Markdown 文件', spellcheck: 'false', shownPlaceholder: '打开或新建一个 Markdown 文件',
    });
  });

  test('stylesheet rules in order with their declarations', async () => {
    const page = await start();
    const rules = await page.evaluate(() => {
      // The page's own stylesheet; the editor component adds its rules in a
      // style element of its own at run time. The colours of highlighted
      // code, scoped to their blocks, have a test of their own.
      const sheets = Array.from(document.styleSheets).filter((sheet) => sheet.href !== null);
      return {
        sheets: sheets.length,
        rules: Array.from(sheets[0].cssRules, (rule) => ({ selector: rule.selectorText, style: rule.style.cssText }))
          .filter((rule) => !rule.selector?.startsWith('#preview pre.hljs ')),
      };
    });
    expect(rules.sheets).toBe(1);
    expect(rules.rules.map((rule) => rule.selector)).toEqual([
      ':root', '*', 'body', '.toolbar', '.toolbar strong', '#file-label', 'button', 'button:hover',
      '.workspace', '#editor, #preview', '#preview', '#preview h1, #preview h2', '#preview pre',
      '#preview img', '#preview img.image-load-failed', '#preview blockquote',
      '#preview table', '#preview th, #preview td', 'footer',
    ]);
    // [rule index, declarations the engine reports back]
    const declarations = [
      [0, ['color-scheme: light', 'font-family: "Segoe UI", "Microsoft YaHei", sans-serif', 'color: rgb(32, 33, 36)', 'background: rgb(247, 248, 250)']],
      [1, ['box-sizing: border-box']],
      [2, ['margin: 0px', 'min-width: 720px']],
      [3, ['height: 48px', 'display: flex', 'gap: 10px', 'padding: 0px 16px', 'border-bottom: 1px solid rgb(228, 231, 235)']],
      [5, ['flex: 1 1 0%', 'text-overflow: ellipsis', 'white-space: nowrap', 'font-size: 13px']],
      [6, ['border-radius: 4px', 'padding: 6px 12px', 'cursor: pointer']],
      [7, ['border-color: rgb(20, 86, 160)', 'color: rgb(20, 86, 160)']],
      [8, ['height: calc(-82px + 100vh)']], // the engine's serialisation of calc(100vh - 82px)
      [9, ['padding: 32px 12%', 'overflow: auto', 'font: 16px / 1.75 Consolas, "Microsoft YaHei", monospace', 'resize: none']],
      [10, ['font-family: "Segoe UI", "Microsoft YaHei", sans-serif', 'max-width: 980px', 'margin: 0px auto', 'overflow-wrap: anywhere',
        'contain: content']],
      [11, ['padding-bottom: 0.3em']],
      [12, ['padding: 14px', 'background: rgb(241, 243, 245)', 'border-radius: 6px']],
      [13, ['max-width: 100%', 'height: auto', 'display: block', 'margin: 12px 0px']],
      [14, ['min-height: 32px', 'border: 1px dashed rgb(201, 208, 216)']],
      [15, ['border-left: 3px solid rgb(20, 86, 160)', 'padding-left: 14px']],
      [16, ['display: block', 'max-width: 100%', 'width: max-content', 'overflow-x: auto', 'border-collapse: collapse']],
      [17, ['border: 1px solid rgb(208, 215, 222)', 'padding: 6px 13px', 'overflow-wrap: normal']],
      [18, ['height: 34px', 'justify-content: space-between', 'font-size: 12px', 'border-top: 1px solid rgb(228, 231, 235)']],
    ];
    for (const [index, wanted] of declarations) {
      for (const declaration of wanted) expect(rules.rules[index].style, `rule ${index}`).toContain(declaration);
    }
  });

  // The preview is contained so that a frame of a long render costs less;
  // containment changes nothing a reader sees, at the top or further down.
  test('the contained preview looks as it would uncontained', async () => {
    const page = await start();
    const text = [
      '# Notes', '', '> a quote with `code` and a [link](https://example.com)', '',
      '1. one', '2. two', '   - nested', '', 'a_very_long_word_'.repeat(12), '',
      '| wide | table |', '|---|---|', `| ${'cell '.repeat(60)} | x |`, '',
      '```js', 'const x = 1; // ' + 'long line '.repeat(20), '```', '', '![missing](img/none.png)', '',
      denseMarkdown(6000),
    ].join('\n');
    await page.evaluate(() => { window.__host.rules.read_image_data = (call) => call.reject('图片不存在'); });
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\look.md', text));
    await previewRendered(page);
    const preview = page.locator('#preview');
    const shots = async () => {
      const top = await preview.screenshot();
      await page.evaluate(() => { document.getElementById('preview').scrollTop = 900; });
      await settled(page);
      const further = await preview.screenshot();
      await page.evaluate(() => { document.getElementById('preview').scrollTop = 0; });
      await settled(page);
      return [top, further];
    };
    const contained = await shots();
    await page.addStyleTag({ content: '#preview{contain:none!important}' });
    await settled(page);
    const uncontained = await shots();
    expect(contained[0].equals(uncontained[0])).toBe(true);
    expect(contained[1].equals(uncontained[1])).toBe(true);
  });

  test('three bands fill a 1180 by 780 window', async () => {
    const page = await start();
    const boxes = await page.evaluate(() => {
      const box = (selector) => {
        const { top, height, width } = document.querySelector(selector).getBoundingClientRect();
        return { top, height, width };
      };
      return { toolbar: box('.toolbar'), workspace: box('.workspace'), footer: box('footer'), editor: box('#editor') };
    });
    expect(boxes.toolbar).toEqual({ top: 0, height: 48, width: 1180 });
    expect(boxes.workspace).toEqual({ top: 48, height: 780 - 82, width: 1180 });
    expect(boxes.footer).toEqual({ top: 780 - 34, height: 34, width: 1180 });
    expect(boxes.editor.width).toBe(1180);
    await page.click('#toggle');
    const preview = await page.evaluate(() => document.getElementById('preview').getBoundingClientRect().toJSON());
    expect(preview.width).toBe(980);
    expect(preview.left).toBe(100);
  });

  test('narrow windows, long paths and a dark system theme', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\' + 'very long folder name\\'.repeat(20) + 'doc.md', 'x'));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    const label = await page.evaluate(() => {
      const node = document.getElementById('file-label');
      return { cut: node.scrollWidth > node.clientWidth, toggleRight: document.getElementById('toggle').getBoundingClientRect().right };
    });
    expect(label).toEqual({ cut: true, toggleRight: 1180 - 16 });

    await page.setViewportSize({ width: 600, height: 500 });
    expect(await page.evaluate(() => ({
      body: document.body.getBoundingClientRect().width,
      scroll: document.documentElement.scrollWidth,
    }))).toEqual({ body: 720, scroll: 720 });

    await page.emulateMedia({ colorScheme: 'dark' });
    await page.click('#toggle');
    expect(await page.evaluate(() => ({
      editor: getComputedStyle(document.getElementById('editor')).backgroundColor,
      scheme: getComputedStyle(document.getElementById('editor')).colorScheme,
    }))).toEqual({ editor: 'rgb(255, 255, 255)', scheme: 'light' });
  });
});

describe('editing', () => {
  test('start state', async () => {
    const page = await start();
    expect(await visibleState(page)).toEqual({
      label: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
      editorHidden: false, previewHidden: true, editor: '', preview: '',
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
      const view = await visibleState(page);
      expect({ row, label: view.label, count: view.count }).toEqual({ row, label, count });
    }
  });

  test('toggle switches modes and renders the text', async () => {
    const page = await start();
    await setEditorText(page, '# Title\n\n```js\nlet a = 1;\n```');
    await page.click('#toggle');
    let view = await visibleState(page);
    expect(view).toMatchObject({ toggle: '编辑', editorHidden: true, previewHidden: false });
    expect(view.preview).toContain('<h1>Title</h1>');
    expect(view.preview).toContain('<pre class="hljs"><code><span class="hljs-keyword">let</span>');
    await page.click('#toggle');
    view = await visibleState(page);
    expect(view).toMatchObject({ toggle: '阅读', editorHidden: false, previewHidden: true });
    expect(view.preview).toContain('<h1>Title</h1>');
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
    const { editor } = await visibleState(page);
    expect(shown === createMarkdownRenderer().render(editor), row).toBe(true);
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
    const view = await visibleState(page);
    expect(view).toMatchObject({
      label: 'C:\\notes\\crlf.md *', count: '8 字符', status: '就绪',
      editorHidden: true, previewHidden: false, editor: 'one\ntwo\n',
    });
    expect(view.preview).toBe('<p>one\ntwo</p>\n');
    expect(await calls(page)).toEqual([{ name: 'open_document', args: {}, hasOptions: false }]);
    // Saving sends LF line breaks.
    await page.click('#save');
    await resolveNext(page, record('C:\\notes\\crlf.md', 'one\ntwo\n'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await calls(page))[1].args).toEqual({ path: 'C:\\notes\\crlf.md', text: 'one\ntwo\n' });
    expect((await visibleState(page)).label).toBe('C:\\notes\\crlf.md');
  });

  test('open of a damaged file says how many places could not be decoded', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, { ...record('C:\\notes\\cut.md', '会议\uFFFD\n'), undecodable: 3 });
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    expect(await visibleState(page)).toMatchObject({
      label: 'C:\\notes\\cut.md', status: '已打开，3 处无法解码的字节显示为 �', editor: '会议\uFFFD\n',
    });
  });

  test('open of an empty file from edit mode with unsaved text', async () => {
    const page = await start();
    await setEditorText(page, 'unsaved');
    await page.click('#open');
    await resolveNext(page, record('/home/ann/empty.md', ''));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    expect(await visibleState(page)).toEqual({
      label: '/home/ann/empty.md', status: '就绪', count: '0 字符', toggle: '编辑',
      editorHidden: true, previewHidden: false, editor: '', preview: '',
    });
  });

  test('save without a path, then with one; the status stays after typing', async () => {
    const page = await start();
    await setEditorText(page, 'hello');
    await page.click('#save');
    await resolveNext(page, record('C:\\notes\\new.md', 'hello'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect(await visibleState(page)).toMatchObject({ label: 'C:\\notes\\new.md', count: '5 字符' });
    await typeInEditor(page, '!');
    expect(await visibleState(page)).toMatchObject({ label: 'C:\\notes\\new.md *', status: '已保存' });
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
    expect((await visibleState(page)).label).toBe('C:\\notes\\d.md *');
    await setEditorText(page, 'draft');
    expect((await visibleState(page)).label).toBe('C:\\notes\\d.md');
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
    const before = await visibleState(page);
    await page.click(button);
    if (outcome === 'resolve') await resolveNext(page, value);
    else await rejectNext(page, value);
    await settled(page);
    expect(await visibleState(page), row).toEqual({ ...before, status });
  });

  test('after a failed save the next one says it saved', async () => {
    const page = await start();
    await setEditorText(page, 'draft');
    await page.click('#save');
    await rejectNext(page, 'Permission denied (os error 13)');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('保存失败：'));
    expect(await visibleState(page)).toMatchObject({
      label: '未打开文件 *', status: '保存失败：Permission denied (os error 13)', editor: 'draft',
    });
    await page.click('#save');
    await resolveNext(page, record('/home/ann/draft.md', 'draft'));
    await page.waitForFunction(() => document.getElementById('status').textContent === '已保存');
    expect((await visibleState(page)).label).toBe('/home/ann/draft.md');
  });

  test('new from read mode with a long preview: read mode then shows the empty document', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\long.md', 'para\n\n'.repeat(3000)));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    await page.click('#new');
    expect(await visibleState(page)).toMatchObject({ editor: '', editorHidden: false, previewHidden: true, preview: '' });
    await page.click('#toggle');
    await settled(page);
    expect(await visibleState(page)).toMatchObject({ previewHidden: false, preview: '' });
  });

  test('new from read mode empties the editor and focuses it', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\a.md', 'some text'));
    await page.waitForFunction(() => document.getElementById('editor').hidden);
    await page.click('#new');
    const view = await visibleState(page);
    expect(view).toMatchObject({
      label: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
      editorHidden: false, previewHidden: true, editor: '',
    });
    expect(view.preview).toContain('some text');
    expect(await editorHasFocus(page)).toBe(true);
  });
});

describe('local images', () => {
  const DOCUMENT = [
    '![a](img/a.png)',
    '![missing](missing.png)',
    '![web](https://example.com/w.png)',
    `![inline](${PNG})`,
    '![spaced](<my pics/c.png>)',
  ].join('\n\n');

  async function openDocument(page) {
    await page.click('#open');
    await resolveNext(page, record('C:\\notes\\doc.md', DOCUMENT));
    await page.waitForFunction(() => window.__host.calls.length === 4);
  }

  const images = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#preview img'), (img) => ({
    src: img.getAttribute('src'),
    sourcePath: img.dataset.sourcePath,
    className: img.className,
    title: img.title,
  })));

  test('local sources are asked for; a failure is marked while the others load', async () => {
    const page = await start();
    await openDocument(page);
    expect((await calls(page)).slice(1)).toEqual([
      { name: 'read_image_data', args: { path: 'C:\\notes\\img\\a.png' }, hasOptions: false },
      { name: 'read_image_data', args: { path: 'C:\\notes\\missing.png' }, hasOptions: false },
      { name: 'read_image_data', args: { path: 'C:\\notes\\my pics\\c.png' }, hasOptions: false },
    ]);
    await rejectNext(page, '图片不存在', 1);
    await resolveNext(page, PNG, 1);
    await resolveNext(page, PNG, 0);
    await settled(page);
    expect(await images(page)).toEqual([
      { src: PNG, sourcePath: 'C:\\notes\\img\\a.png', className: '', title: '' },
      { src: 'missing.png', sourcePath: 'C:\\notes\\missing.png', className: 'image-load-failed', title: '本地图片无法读取' },
      { src: 'https://example.com/w.png', sourcePath: undefined, className: '', title: '' },
      { src: PNG, sourcePath: undefined, className: '', title: '' },
      { src: PNG, sourcePath: 'C:\\notes\\my pics\\c.png', className: '', title: '' },
    ]);
    const failed = await page.evaluate(() => document.querySelector('img.image-load-failed').getBoundingClientRect().height);
    expect(failed).toBeGreaterThanOrEqual(32);
  });

  test('answers for an earlier render are dropped', async () => {
    const page = await start();
    await openDocument(page);
    // The same text again is an edit: it renders anew.
    await setEditorText(page, DOCUMENT);
    await page.waitForFunction(() => window.__host.calls.length === 7);
    // The first render's three requests are still pending, then the second's.
    for (let i = 0; i < 3; i += 1) await resolveNext(page, PNG);
    await settled(page);
    expect((await images(page)).map((image) => image.src)).toEqual(
      ['img/a.png', 'missing.png', 'https://example.com/w.png', PNG, 'my%20pics/c.png'],
    );
    for (let i = 0; i < 3; i += 1) await resolveNext(page, PNG);
    await settled(page);
    expect((await images(page)).map((image) => image.src)).toEqual([PNG, PNG, 'https://example.com/w.png', PNG, PNG]);
  });

  test('a document without a path asks for no image', async () => {
    const page = await start();
    await setEditorText(page, '![a](C:/pics/a.png)\n\n![b](b.png)');
    await page.click('#toggle');
    await settled(page);
    expect(await calls(page)).toEqual([]);
  });
});

describe('links in the preview', () => {
  const DOCUMENT = [
    '[next](chapter2.md)',
    '[part](chapter2.md#part)',
    '[above](../index.md)',
    '[here](#top)',
  ].join('\n\n');

  test('a local link goes to the shell resolved; the page stays', async () => {
    const page = await start();
    await page.click('#open');
    await resolveNext(page, record('/home/ann/notes/doc.md', DOCUMENT));
    await page.waitForFunction(() => document.querySelectorAll('#preview a').length === 4);
    const before = await visibleState(page);
    const url = page.url();
    for (const index of [0, 1, 2]) {
      await page.locator('#preview a').nth(index).click();
      // The shell's answer: the desktop opened it, or refused.
      if (index === 1) await rejectNext(page, 'No such file or directory (os error 2)');
      else await resolveNext(page, null);
    }
    await page.locator('#preview a').nth(3).click();
    await settled(page);
    expect((await calls(page)).slice(1)).toEqual([
      { name: 'open_document_link', args: { path: '/home/ann/notes/chapter2.md' }, hasOptions: false },
      { name: 'open_document_link', args: { path: '/home/ann/notes/chapter2.md' }, hasOptions: false },
      { name: 'open_document_link', args: { path: '/home/ann/index.md' }, hasOptions: false },
    ]);
    expect(await visibleState(page)).toEqual(before);
    expect(page.url()).toBe(url + '#top');
  });

  test('without a document path a local link does nothing', async () => {
    const page = await start();
    await setEditorText(page, '[next](chapter2.md)');
    await page.click('#toggle');
    const url = page.url();
    await page.click('#preview a');
    await settled(page);
    expect(await calls(page)).toEqual([]);
    expect(page.url()).toBe(url);
  });
});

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

describe('outside the shell', () => {
  test.each([['#open'], ['#save']])('%s shows the preview notice and changes nothing else', async (button) => {
    const page = await start({ host: false });
    await setEditorText(page, 'text');
    const before = await visibleState(page);
    await page.click(button);
    await page.waitForFunction(() => document.getElementById('status').textContent !== '就绪');
    const after = await visibleState(page);
    expect(after.status).toMatch(/^开发预览：\S/);
    expect(after.status).not.toContain('\n');
    expect({ ...after, status: before.status }).toEqual(before);
  });
});

describe('a file given at start', () => {
  const START = {
    label: '未打开文件', status: '就绪', count: '0 字符', toggle: '阅读',
    editorHidden: false, previewHidden: true, editor: '', preview: '',
  };

  test('the page asks once and shows the file as Open shows it', async () => {
    const page = await start({ holdLaunch: true });
    expect(await calls(page)).toEqual([{ name: 'take_launch_document', args: {}, hasOptions: false }]);
    await resolveNext(page, record('/home/ann/笔记.md', '# Hi\r\n'));
    await page.waitForFunction(() => document.getElementById('toggle').textContent === '编辑');
    expect(await visibleState(page)).toEqual({
      label: '/home/ann/笔记.md *', status: '就绪', count: '5 字符', toggle: '编辑',
      editorHidden: true, previewHidden: false, editor: '# Hi\n', preview: '<h1>Hi</h1>\n',
    });
    expect(await calls(page)).toHaveLength(1);
  });

  test('a file that cannot be opened leaves the empty document and says why', async () => {
    const page = await start({ holdLaunch: true });
    await rejectNext(page, 'No such file or directory (os error 2)');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '就绪');
    expect(await visibleState(page)).toEqual({
      ...START, status: '打开失败：No such file or directory (os error 2)',
    });
  });

  test('without a file the start view stays; the question is asked once', async () => {
    const page = await start();
    await settled(page);
    expect(await visibleState(page)).toEqual(START);
    expect(await page.evaluate(() => window.__host.launchCalls)).toBe(1);
  });
});

describe('content-security policy', () => {
  test('the page runs under it while inline scripts and eval do not', async () => {
    const page = await start();
    await page.evaluate(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.violatedDirective));
    });
    const result = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true';
      document.body.appendChild(script);
      const probe = document.createElement('script');
      probe.src = '/probe.js';
      await new Promise((done) => {
        probe.onload = done;
        document.body.appendChild(probe);
      });
      return {
        inline: window.inlineRan === true,
        eval: window.probeEval,
        newFunction: window.probeFunction,
        violations: window.violations,
      };
    });
    expect(result).toEqual({
      inline: false,
      eval: 'EvalError',
      newFunction: 'EvalError',
      violations: expect.arrayContaining(['script-src-elem']),
    });
    for (const directive of result.violations) expect(directive).toMatch(/^script-src/);
    // The page's own bundle needed none of it.
    expect(await page.textContent('#count')).toBe('0 字符');
  });
});
