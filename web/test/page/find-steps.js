// Steps shared by the tests of find in the editor and in read mode: the
// bar, its count, and a document opened through the toolbar.
import { resolveNext } from './harness.js';

const record = (path, text) => ({ path, text, encoding: 'UTF-8' });

export const bar = '.find-bar';

// The count as shown once counting is over (while counting, the last
// count stays and the count is busy).
export const waitForCount = (page, text) => page.waitForFunction((wanted) => {
  const count = document.querySelector('.find-bar .find-count');
  return count?.textContent === wanted && !count.hasAttribute('aria-busy');
}, text);

export async function openFile(page, path, text) {
  await page.click('#open');
  await resolveNext(page, record(path, text));
  await page.waitForFunction((wanted) => document.getElementById('file-label').textContent.startsWith(wanted), path);
}
