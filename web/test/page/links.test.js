import { describe, expect, test } from 'vitest';
import { calls, pageSuite, pageView, rejectNext, resolveNext, setEditorText, settled } from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

const { start } = pageSuite();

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
    const before = await pageView(page);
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
    expect(await pageView(page)).toEqual({ ...before, url: url + '#top' });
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
