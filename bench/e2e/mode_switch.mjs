// Times the mode toggle in the real window, with the preview of Markdown
// notes complete and the reader halfway down it: a click on the toggle to
// the next frame (the page's clock: the next animation frame, then a task),
// from read mode to the editor and back, three rounds each, with no edit in
// between. Environment: QUILLMERE_BENCH_SIZES, comma-separated byte counts
// (100 KB, 1 MB and 2 MB by default).
// Prints figures and checks nothing.
import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { markdownNotes } from '../../web/samples/index.js';

const LIMIT_MS = 600_000;
const ROUNDS = 3;
const SIZES = (process.env.QUILLMERE_BENCH_SIZES || '102400,1048576,2097152').split(',').map(Number);

const CLICK_TO_FRAME = `
  const done = arguments[0];
  const start = performance.now();
  document.querySelector('#toggle').click();
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));`;

await scenario('mode switch benchmark', async ({ startApp }) => {
  for (const bytes of SIZES) {
    // A window of its own per size, so one size's heap does not weigh on the next.
    const app = await startApp();
    await app.session.setScriptTimeout(LIMIT_MS);
    await app.session.executeAsync(`
      const done = arguments[1];
      document.querySelector('#editor').value = arguments[0];
      requestAnimationFrame(() => done());`, markdownNotes(bytes));
    await app.session.execute("document.querySelector('#toggle').click();");
    await waitFor('the preview complete', () => app.session.execute(`
      const preview = document.querySelector('#preview');
      return preview.childElementCount > 0 && !preview.hasAttribute('aria-busy');`), { limitMs: LIMIT_MS, everyMs: 100 });
    await app.session.execute("const preview = document.querySelector('#preview'); preview.scrollTop = preview.scrollHeight / 2;");
    const blocks = await app.session.execute("return document.querySelector('#preview').childElementCount;");
    const toEdit = [];
    const toRead = [];
    for (let i = 0; i < ROUNDS; i += 1) {
      toEdit.push(await app.session.executeAsync(CLICK_TO_FRAME));
      toRead.push(await app.session.executeAsync(CLICK_TO_FRAME));
    }
    const list = (values) => values.map((ms) => ms.toFixed(0).padStart(6)).join('');
    console.log(`${String(bytes).padStart(9)} bytes, ${String(blocks).padStart(6)} blocks:` +
      `  read → edit${list(toEdit)}   edit → read${list(toRead)}  (ms)`);
    await app.quit();
  }
}, { limitMs: 3_600_000 });
