// The preview's renderer comes in after the page is on screen. These tests
// hold its script at the server to see the page before it is in.
import { describe, expect, test } from 'vitest';
import { createMarkdownRenderer } from '../../../src/preview/markdown.js';
import { pageSuite, pageView, previewRendered, setEditorText, settled } from '../harness.js';

const { start, release } = pageSuite({ hold: /^\/assets\/preview-renderer-[\w-]+\.js$/ });

const busy = (page) => page.evaluate(() => document.getElementById('preview').getAttribute('aria-busy'));

describe('read mode before the renderer is in', () => {
  test('the editor works at once; read mode waits busy, then shows the render', async () => {
    const page = await start();
    const text = '# Early\n\n```js\nlet a = 1;\n```\n';
    await setEditorText(page, text);
    await page.click('#toggle');
    expect(await pageView(page)).toMatchObject({
      fileLabel: '未打开文件 *', count: `${text.length} 字符`, toggle: '编辑', editorHidden: true, previewHidden: false, previewHtml: '',
    });
    expect(await busy(page)).toBe('true');
    release();
    await previewRendered(page);
    expect((await pageView(page)).previewHtml).toBe(createMarkdownRenderer().render(text));
  });

  test('going back to edit drops the waiting render', async () => {
    const page = await start();
    await setEditorText(page, 'first');
    await page.click('#toggle');
    await page.click('#toggle');
    expect(await busy(page)).toBeNull();
    release();
    await page.waitForFunction(() => performance.getEntriesByType('resource').some((r) => r.name.includes('/preview-renderer-')));
    await settled(page);
    expect(await pageView(page)).toMatchObject({ editorHidden: false, previewHidden: true, previewHtml: '' });
    await setEditorText(page, 'second');
    await page.click('#toggle');
    await previewRendered(page);
    expect((await pageView(page)).previewHtml).toBe('<p>second</p>\n');
  });
});
