import { describe, expect, test } from 'vitest';
import { calls, pageSuite, rejectNext, resolveNext, setEditorText, settled } from './harness.js';

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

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
