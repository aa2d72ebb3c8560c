// What one frame of the preview's render costs as the preview fills, in the
// real window. The page's own markup of Markdown notes is appended to the
// shown preview in equal batches, one per frame; per batch it times
//   insert – parsing the markup into the preview
//   layout – the forced style and layout that follow
//   update – the rest of that frame's rendering update (paint, compositing)
//   wait   – from there to the next frame
// and prints them against the number of blocks already placed, once per
// variant of the style sheet: a cost that grows with the blocks placed shows
// as a rising column, and a variant that flattens it names the cause.
// Environment: QUILLMERE_BENCH_BYTES (the notes' size, 2 MiB by default) and
// QUILLMERE_BENCH_ONLY (a comma-separated list of parts of the names of the
// variants to run).
// Prints figures and checks nothing.
import { markdownRenderer, parseIntoBlocks } from '../../web/src/preview/markdown.js';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { markdownNotes } from '../../web/samples/index.js';

const LIMIT_MS = 1_200_000;
const DOCUMENT_BYTES = Number(process.env.QUILLMERE_BENCH_BYTES || 2 * 1024 * 1024);
const BATCH_CHARS = 64 * 1024;
const ROWS = 8;
const ONLY = process.env.QUILLMERE_BENCH_ONLY?.split(',');

// Extra style rules laid over the page's own, one run each; a third field
// places each batch inside a <div> of its own, so the preview's top level
// stays short (the page never leaves such wrappers: the preview's markup is
// markdown-it's render as it is).
const VARIANTS = [
  ['as shipped', ''],
  ['without containment', '#preview{contain:none!important}'],
  ['each batch in a div', '', true],
  ['pre and table overflow visible', '#preview pre,#preview table{overflow:visible!important}'],
  ['no scroll bar', '#preview{scrollbar-width:none}#preview::-webkit-scrollbar{display:none}'],
  ['preview not painted', '#preview{visibility:hidden}'],
].filter(([name]) => !ONLY || ONLY.some((part) => name.includes(part)));

function batchesOf(text) {
  const whole = parseIntoBlocks(markdownRenderer, text);
  const batches = [];
  let batch = '';
  for (let i = 0; i < whole.count; i += 1) {
    batch += whole.render(i, i + 1);
    if (batch.length >= BATCH_CHARS) {
      batches.push(batch);
      batch = '';
    }
  }
  if (batch) batches.push(batch);
  return batches;
}

const PLACE_BATCHES = `
  const [batches, rules, wrap] = arguments;
  const done = arguments[arguments.length - 1];
  const preview = document.querySelector('#preview');
  const sheet = document.createElement('style');
  sheet.textContent = rules;
  document.head.appendChild(sheet);
  preview.replaceChildren();
  const rows = [];
  let i = 0;
  const step = () => {
    const blocks = preview.childElementCount;
    const t0 = performance.now();
    preview.insertAdjacentHTML('beforeend', wrap ? '<div>' + batches[i] + '</div>' : batches[i]);
    const t1 = performance.now();
    void preview.scrollHeight;
    const t2 = performance.now();
    // A message posted now is handled after this frame's rendering update.
    let t3 = 0;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { t3 = performance.now(); };
    channel.port2.postMessage(0);
    requestAnimationFrame(() => {
      // The message may come only after this frame: then all of it counts as update.
      const t4 = performance.now();
      const handled = t3 || t4;
      rows.push({ blocks, insert: t1 - t0, layout: t2 - t1, update: handled - t2, wait: t4 - handled });
      i += 1;
      if (i < batches.length) { step(); return; }
      preview.replaceChildren();
      sheet.remove();
      requestAnimationFrame(() => done(rows));
    });
  };
  requestAnimationFrame(step);`;

const fmt = (ms) => ms.toFixed(1).padStart(8);

await scenario('preview layout benchmark', async ({ startApp }) => {
  const batches = batchesOf(markdownNotes(DOCUMENT_BYTES));
  const app = await startApp();
  await app.session.setScriptTimeout(LIMIT_MS);
  await app.session.execute("document.querySelector('#toggle').click();");
  console.log(`${batches.length} batches of ${BATCH_CHARS / 1024} KB markup, one per frame (ms)`);
  for (const [name, rules, wrap = false] of VARIANTS) {
    const rows = await app.session.executeAsync(PLACE_BATCHES, batches, rules, wrap);
    const total = rows.reduce((sum, r) => sum + r.insert + r.layout + r.update + r.wait, 0);
    console.log(`\n${name}: ${total.toFixed(0)} ms in all`);
    console.log('  blocks   insert   layout   update     wait');
    const every = Math.max(1, Math.floor(rows.length / ROWS));
    for (let i = 0; i < rows.length; i += every) {
      const r = rows[i];
      console.log(`${String(r.blocks).padStart(7)} ${fmt(r.insert)} ${fmt(r.layout)} ${fmt(r.update)} ${fmt(r.wait)}`);
    }
  }
}, { limitMs: 3_600_000 });
