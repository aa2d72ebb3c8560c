// A document whose image source holds %00 beside a file that the path would
// reach if the system cut it at the NUL: the image is marked failed, and the
// file is never read, while an ordinary image beside it loads.

import assert from 'node:assert/strict';

import { PNG_BYTES, writeFile } from '../lib/fixtures.mjs';
import { scenario } from '../lib/scenario.mjs';

const MARKDOWN = [
  '# Pictures',
  '',
  '![ok](dot.png)',
  '',
  '![x](secret%00.png)',
  '',
].join('\n');

await scenario('an image source with %00 reads nothing', async ({ folder, startApp }) => {
  writeFile(folder, 'dot.png', PNG_BYTES);
  // A real picture: had the cut path been read, the image would show it.
  writeFile(folder, 'secret', PNG_BYTES);
  const notePath = writeFile(folder, 'note.md', Buffer.from(MARKDOWN, 'utf8'));

  const app = await startApp();
  await app.openThroughDialog(notePath);
  const view = await app.waitForView('both images settled', (v) => v.fileLabel === notePath &&
    v.images.length === 2 && v.images[0].src.startsWith('data:') && v.images[1].className.includes('image-load-failed'));
  assert.equal(view.images[0].src, `data:image/png;base64,${PNG_BYTES.toString('base64')}`);
  assert.equal(view.images[1].src, 'secret%00.png', 'the source stays as written');
  assert.equal(view.images[1].title, '本地图片无法读取');
});
