// Times reading a finished preview with the keys, in the real window, for
// Markdown notes of 1 MB and 10 MB and a 10 MB technical document: from 60%
// down, Page Down 30 times, then End, then Page Up 10 times, a key at a
// time. Most of a long preview's groups have never been placed when the
// reader first comes to them. Per key: key-down to the next painted frame
// (the page's clock: the next animation frame, then a task), and whether the
// middle of the view then showed text rather than a group standing empty.
// Prints figures and checks nothing.
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { markdownNotes, technicalDocument } from '../../web/samples/index.js';

const LIMIT_MS = 600_000;
const MB = 1024 * 1024;
const PAGE_DOWN = '\uE00F';
const PAGE_UP = '\uE00E';
const END = '\uE010';
// Between keys: a reader's pace, and time for the frame to be read.
const PAUSE_MS = 60;

const DOCUMENTS = [
  ['Markdown 1 MB', 'notes-1m.md', () => markdownNotes(MB)],
  ['Markdown 10 MB', 'notes-10m.md', () => markdownNotes(10 * MB)],
  ['Technical 10 MB', 'technical-10m.md', () => technicalDocument(10 * MB)],
];

const INSTALL_CLOCK = `
  window.keyFrames = [];
  window.addEventListener('keydown', (event) => {
    const start = Math.min(event.timeStamp, performance.now());
    requestAnimationFrame(() => setTimeout(() => {
      const preview = document.querySelector('#preview');
      const box = preview.getBoundingClientRect();
      const seen = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      const empty = !seen || seen === preview || (seen.parentNode === preview && seen.childElementCount === 0);
      window.keyFrames.push({ ms: performance.now() - start, empty });
    }, 0));
  }, true);`;

const pause = () => new Promise((done) => setTimeout(done, PAUSE_MS));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

await scenario('read scroll benchmark', async ({ folder, startApp }) => {
  const rows = [];
  for (const [label, name, make] of DOCUMENTS) {
    const file = path.join(folder, name);
    writeFileSync(file, make());
    // A window of its own per document.
    const app = await startApp();
    await app.session.setScriptTimeout(LIMIT_MS);
    await app.openThroughDialog(file);
    await waitFor('the preview complete', () => app.session.execute(`
      const preview = document.querySelector('#preview');
      return preview.childElementCount > 0 && !preview.hasAttribute('aria-busy');`), { limitMs: LIMIT_MS, everyMs: 200 });
    await app.session.execute(INSTALL_CLOCK);
    await app.session.execute(`
      const preview = document.querySelector('#preview');
      preview.focus();
      preview.scrollTop = preview.scrollHeight * 0.6;`);
    await pause();
    for (let i = 0; i < 30; i += 1) { await app.session.press(PAGE_DOWN); await pause(); }
    await app.session.press(END);
    await pause();
    for (let i = 0; i < 10; i += 1) { await app.session.press(PAGE_UP); await pause(); }
    const frames = await waitFor('the last key\'s frame', () => app.session.execute(
      'return window.keyFrames.length >= 41 ? window.keyFrames : null;'), { limitMs: LIMIT_MS, everyMs: 50 });
    await app.quit();
    const times = frames.map((frame) => frame.ms);
    rows.push({ label, keys: frames.length, median: median(times), max: Math.max(...times), empty: frames.filter((f) => f.empty).length });
    console.log(JSON.stringify({ document: label, times: times.map(Math.round) }));
  }
  console.log('\nReading with Page Down, End and Page Up (key → painted frame, ms)');
  console.log('document           keys   median      max   empty middle');
  for (const r of rows) {
    console.log(`${r.label.padEnd(16)} ${String(r.keys).padStart(6)} ${r.median.toFixed(0).padStart(8)} ` +
      `${r.max.toFixed(0).padStart(8)} ${String(r.empty).padStart(8)}`);
  }
}, { limitMs: 1_800_000 });
