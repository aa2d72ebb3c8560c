// Times the page's read-mode render (refreshView: render, replace the
// preview, lay it out) against its floor, markdown-it's own render of the same
// text assigned to a fresh element and laid out in the same place and styles;
// and the cost of one keystroke in edit mode on a 10 MB document.
//
//   node bench/page-bench.mjs            (builds the page into a temp folder)
//   QUILLMERE_DIST_DIR=build/dist node bench/page-bench.mjs
import { builtPage, launchChromium, openPage, serve } from '../test/page/harness.js';
import { denseMarkdown } from '../samples/index.js';
import { buildFloor } from './floor-build.mjs';

const SIZES = [
  { label: '100 KB', bytes: 100 * 1024, samples: 5 },
  { label: '1 MB', bytes: 1024 * 1024, samples: 3 },
  { label: '5 MB', bytes: 5 * 1024 * 1024, samples: 2 },
];
const WARM_UP = denseMarkdown(50 * 1024);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(value < 10 ? 2 : 0).padStart(8);

// The page's own path: the text sits in the editor, and the toggle enters read
// mode, which runs refreshView; a long text's blocks are placed over several
// frames (the preview is busy meanwhile), and the preview is then laid out.
async function timePage(context, origin, text) {
  const { page } = await openPage(context, origin);
  try {
    return await page.evaluate(async ({ text, warmUp }) => {
      const editor = document.getElementById('editor');
      const toggle = document.getElementById('toggle');
      const preview = document.getElementById('preview');
      const placed = () => new Promise((done) => {
        const check = () => (preview.hasAttribute('aria-busy') ? requestAnimationFrame(check) : done());
        check();
      });
      const enterRead = async (value) => {
        editor.value = value;
        editor.dispatchEvent(new Event('input'));
        const start = performance.now();
        toggle.click();
        await placed();
        void preview.scrollHeight;
        const time = performance.now() - start;
        toggle.click();
        return time;
      };
      await enterRead(warmUp);
      // Start from an empty preview, as the floor's element is.
      preview.replaceChildren();
      return enterRead(text);
    }, { text, warmUp: WARM_UP });
  } finally {
    await page.close();
  }
}

// markdown-it's render, then a fresh element that takes the preview's place
// (and id, so the same rules apply) and is laid out.
async function timeFloor(context, origin, text) {
  const { page } = await openPage(context, origin);
  try {
    await page.addScriptTag({ url: '/floor.js', type: 'module' });
    await page.waitForFunction(() => window.floorRenderer);
    return await page.evaluate(({ text, warmUp }) => {
      const editor = document.getElementById('editor');
      const workspace = document.querySelector('.workspace');
      const preview = document.getElementById('preview');
      preview.id = 'preview-idle';
      const renderFloor = (value) => {
        editor.value = value;
        editor.hidden = true;
        const start = performance.now();
        const html = window.floorRenderer.render(value);
        const rendered = performance.now();
        const element = document.createElement('article');
        element.innerHTML = html;
        element.id = 'preview';
        workspace.appendChild(element);
        void element.scrollHeight;
        const end = performance.now();
        element.remove();
        return { total: end - start, markdown: rendered - start };
      };
      renderFloor(warmUp);
      return renderFloor(text);
    }, { text, warmUp: WARM_UP });
  } finally {
    await page.close();
  }
}

// A few real key presses in the middle of the text: key down to the count
// written (the editor's handling and refreshView) and key down to the next
// frame (the editor's drawing too).
async function timeKeystrokes(context, origin, text, presses) {
  const { page } = await openPage(context, origin);
  try {
    await page.evaluate((value) => {
      const editor = document.getElementById('editor');
      editor.value = value;
      (editor.querySelector('[contenteditable]') ?? editor).focus();
      editor.setSelectionRange(value.length / 2, value.length / 2);
      window.keyTimes = { handler: [], whole: [] };
      let keyDown = 0;
      window.addEventListener('keydown', () => {
        const start = performance.now();
        keyDown = start;
        requestAnimationFrame(() => setTimeout(() => window.keyTimes.whole.push(performance.now() - start), 0));
      }, true);
      new MutationObserver(() => window.keyTimes.handler.push(performance.now() - keyDown))
        .observe(document.getElementById('count'), { childList: true, characterData: true, subtree: true });
    }, text);
    for (let i = 0; i < presses; i += 1) {
      await page.keyboard.press('x');
      await page.waitForFunction((n) => window.keyTimes.whole.length > n, i);
    }
    const { handler, whole } = await page.evaluate(() => window.keyTimes);
    const count = await page.textContent('#count');
    return { handler: median(handler), worstHandler: Math.max(...handler), whole: median(whole), count };
  } finally {
    await page.close();
  }
}

const dist = await builtPage();
const floorScript = await buildFloor();
const server = await serve(dist.dir, { extra: { '/floor.js': floorScript } });
const browser = await launchChromium();
try {
  const version = browser.context.browser()?.version() ?? 'chromium';
  console.log(`Read-mode render in ${version} (median of samples, ms)`);
  console.log('    size   markdown-it      floor       page   page/floor');
  for (const { label, bytes, samples } of SIZES) {
    const text = denseMarkdown(bytes);
    const pageTimes = [];
    const floorTimes = [];
    const markdownTimes = [];
    for (let i = 0; i < samples; i += 1) {
      const floor = await timeFloor(browser.context, server.origin, text);
      floorTimes.push(floor.total);
      markdownTimes.push(floor.markdown);
      pageTimes.push(await timePage(browser.context, server.origin, text));
    }
    const pageTime = median(pageTimes);
    const floorTime = median(floorTimes);
    console.log(
      `${label.padStart(8)}  ${ms(median(markdownTimes))}   ${ms(floorTime)}   ${ms(pageTime)}   ${(pageTime / floorTime).toFixed(2).padStart(6)}x  (goal <= 1.10x)`,
    );
  }
  const keys = await timeKeystrokes(browser.context, server.origin, denseMarkdown(10 * 1024 * 1024), 5);
  console.log(`Keystroke in edit mode, 10 MB document (${keys.count}), 5 key presses:`);
  console.log(`  key down to count written     median ${keys.handler.toFixed(3)} ms, worst ${keys.worstHandler.toFixed(3)} ms`);
  console.log(`  key down to next frame        median ${keys.whole.toFixed(1)} ms   (goal <= 20 ms)`);
} finally {
  await browser.close();
  await server.close();
  await dist.dispose();
}
