import { describe, expect, test } from 'vitest';
import { denseMarkdown } from '../../samples/index.js';
import { pageSuite, previewRendered, resolveNext, settled } from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

describe('document and element tree', () => {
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
      '.workspace', '#editor, #preview', '#preview', '#preview[hidden]', '#preview h1, #preview h2', '#preview pre',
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
      [8, ['position: relative', 'height: calc(-82px + 100vh)']], // the engine's serialisation of calc(100vh - 82px)
      [9, ['padding: 32px 12%', 'overflow: auto', 'font: 16px / 1.75 Consolas, "Microsoft YaHei", monospace', 'resize: none']],
      [10, ['position: absolute', 'top: 0px', 'left: 0px', 'right: 0px', 'font-family: "Segoe UI", "Microsoft YaHei", sans-serif',
        'max-width: 980px', 'margin: 0px auto', 'overflow-wrap: anywhere', 'contain: content']],
      // Hidden while the editor shows, yet laid out, behind the workspace:
      // neither way lays out or restyles its blocks.
      [11, ['display: block', 'z-index: -1']],
      [12, ['padding-bottom: 0.3em']],
      [13, ['padding: 14px', 'background: rgb(241, 243, 245)', 'border-radius: 6px']],
      [14, ['max-width: 100%', 'height: auto', 'display: block', 'margin: 12px 0px']],
      [15, ['min-height: 32px', 'border: 1px dashed rgb(201, 208, 216)']],
      [16, ['border-left: 3px solid rgb(20, 86, 160)', 'padding-left: 14px']],
      [17, ['display: block', 'max-width: 100%', 'width: max-content', 'overflow-x: auto', 'border-collapse: collapse']],
      [18, ['border: 1px solid rgb(208, 215, 222)', 'padding: 6px 13px', 'overflow-wrap: normal']],
      [19, ['height: 34px', 'justify-content: space-between', 'font-size: 12px', 'border-top: 1px solid rgb(228, 231, 235)']],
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
