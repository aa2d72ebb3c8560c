// Times the preview of an opened document in the real window, for Markdown
// notes of 100 KB, 1 MB and 10 MB, technical documents of 1 MB and 10 MB
// (wide tables, long code in several languages) and a 10 MB GBK novel in a
// .txt file:
//   first    – Return in the Open dialog → the first painted frame with
//              preview blocks (an animation frame, then a task)
//   complete – Return → the painted frame after the render's last block
//   longest  – the longest gap between frames from the first painted frame
//              to the end of the render: how long the page kept input waiting
//   over 50  – of the frames in that span, how many came over 50 ms apart
//   render   – render start → complete, beside the markdown-it floor: the
//              whole text rendered at once by markdown-it with the page's
//              options, put into an element in the preview's place and laid
//              out, up to the next painted frame, in the same run
// and where the time before the render went (Return → answer in the page,
// answer → render start, which holds putting the text into the editor);
// then, with the reader halfway down, the mode toggle (a click to the next
// frame): read → edit, edit → read without an edit, and edit → read after
// one typed key (to the next frame, to the first screen of the new render,
// and to its end); and memory in read mode (PSS over all the window's
// processes) beside the same window empty: its highest point while the
// render went on, at the render's end, and once settled, with the longest
// frame gap while it settled (the reader idle: a long render's worker is
// ended then).
// Prints a table; the goals are in its last line. It checks nothing.

import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import { pageEditor } from '../../tests/e2e/lib/app.mjs';
import { encodeGbk } from '../../tests/e2e/lib/fixtures.mjs';
import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { buildFloor } from '../../web/bench/floor-build.mjs';
import { chineseNovel, markdownNotes, technicalDocument } from '../../web/samples/index.js';
import { windowPssMib } from './process_memory.mjs';

const LIMIT_MS = 1_200_000;
const KB = 1024;
const MB = 1024 * KB;

const DOCUMENTS = [
  { label: 'Markdown 100 KB', name: 'notes-100k.md', make: () => Buffer.from(markdownNotes(100 * KB)), repeats: 3 },
  { label: 'Markdown 1 MB', name: 'notes-1m.md', make: () => Buffer.from(markdownNotes(MB)), repeats: 3 },
  // floorApart: see below.
  { label: 'Markdown 10 MB', name: 'notes-10m.md', make: () => Buffer.from(markdownNotes(10 * MB)), repeats: 1,
    floorApart: true },
  { label: 'Technical 1 MB', name: 'technical-1m.md', make: () => Buffer.from(technicalDocument(MB)), repeats: 3 },
  // floorLayout false: markdown-it alone. The whole render laid out at once
  // runs into the allocator fault below before it ends.
  { label: 'Technical 10 MB', name: 'technical-10m.md', make: () => Buffer.from(technicalDocument(10 * MB)), repeats: 1,
    floorApart: true, floorLayout: false },
  { label: 'GBK novel 10 MB', name: 'novel-10m.txt', make: () => encodeGbk(chineseNovel(5 * MB)), repeats: 1 },
];

const wallNow = () => performance.timeOrigin + performance.now();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Page-side clocks on the preview: the first frame that shows a block, the
// render's start and end (the preview is busy meanwhile), the frame after
// the end, and the longest gap between frames in between.
const INSTALL_MARKS = `
  const now = () => performance.timeOrigin + performance.now();
  const preview = document.querySelector('#preview');
  const onFrames = () => {
    const m = window.previewMarks;
    let last = now();
    const tick = () => {
      const t = now();
      // Where in the render the longest frame came, for the record.
      if (t - last > m.longest) m.longestAt = last - m.renderStart;
      m.longest = Math.max(m.longest, t - last);
      if (t - last > 50) m.over50 += 1;
      m.frames += 1;
      last = t;
      if (!m.completeFrame) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };
  // A frame is painted once its animation frame's callbacks and the
  // rendering update after them have run: the next task comes after both.
  const painted = (then) => requestAnimationFrame(() => setTimeout(then, 0));
  const complete = (m) => {
    m.completeDom = now();
    painted(() => { m.completeFrame = now(); });
  };
  new MutationObserver((records) => {
    const m = window.previewMarks;
    if (!m) return;
    let added = false;
    for (const record of records) {
      if (record.type === 'attributes' && record.attributeName === 'aria-busy') {
        if (preview.hasAttribute('aria-busy')) m.renderStart ??= now();
        else if (m.renderStart && !m.completeDom) complete(m);
      }
      // Blocks of the last document still stand until the new render
      // replaces them: only blocks placed now count.
      if (record.type === 'childList') added ||= [...record.addedNodes].some((node) => node.nodeType === 1);
    }
    if (!m.firstDom && added) {
      m.firstDom = now();
      m.renderStart ??= m.firstDom;
      painted(() => {
        m.firstFrame = now();
        if (!preview.hasAttribute('aria-busy') && !m.completeDom) complete(m);
        onFrames();
      });
    }
  }).observe(preview, { childList: true, attributes: true, attributeFilter: ['aria-busy'] });
  // The last answer before the render starts brings the document; earlier
  // ones answer other calls (the unsaved-text question, draft reports).
  window.addEventListener('quillmere-bridge-answer', () => {
    const m = window.previewMarks;
    if (m && !m.renderStart) m.answered = now();
  }, true);`;

// `samplePeak`: read memory every 200 ms while the render goes on, for its
// highest point. Reading a big process's memory map holds its allocator up
// (25–80 ms a read at 10 MB), which lengthened frames by 10–20 ms: the
// peak has an open of its own, whose times are not kept.
async function measureOpen(app, file, { samplePeak = false } = {}) {
  await app.session.execute('window.previewMarks = { longest: 0, over50: 0, frames: 0 };');
  let start = 0;
  // The typed key of the last run left unsaved text, which Open asks about.
  const dropUnsaved = await app.session.execute("return document.querySelector('#file-label').textContent.endsWith(' *');");
  await app.openThroughDialog(file, { dropUnsaved, beforeAccept: () => { start = wallNow(); } });
  let peakMib = 0;
  const m = await waitFor('the preview complete', () => {
    if (samplePeak) peakMib = Math.max(peakMib, windowPssMib(app));
    return app.session.execute('return window.previewMarks.completeFrame ? window.previewMarks : null;');
  }, { limitMs: LIMIT_MS, everyMs: 200 });
  return {
    ...(samplePeak ? { peakMib } : {}),
    first: m.firstFrame - start,
    complete: m.completeFrame - start,
    longest: m.longest,
    longestAt: m.longestAt,
    over50: m.over50,
    frames: m.frames,
    render: m.completeFrame - m.renderStart,
    untilAnswer: m.answered ? m.answered - start : NaN,
    answerToRender: m.answered ? m.renderStart - m.answered : NaN,
  };
}

// markdown-it's whole render of the editor's text in the preview's place,
// laid out and painted; the preview itself is set aside meanwhile. Without
// `layout`, markdown-it alone.
function measureFloor(app, layout = true) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const text = ${pageEditor.text};
    const workspace = document.querySelector('.workspace');
    const preview = document.querySelector('#preview');
    const start = performance.now();
    const html = window.floorRenderer.render(text);
    const rendered = performance.now();
    if (!${layout}) {
      done({ markdown: rendered - start, whole: rendered - start });
      return;
    }
    const element = document.createElement('article');
    element.innerHTML = html;
    preview.id = 'preview-idle';
    preview.hidden = true;
    element.id = 'preview';
    workspace.appendChild(element);
    void element.scrollHeight;
    requestAnimationFrame(() => setTimeout(() => {
      const end = performance.now();
      element.remove();
      preview.id = 'preview';
      preview.hidden = false;
      done({ markdown: rendered - start, whole: end - start });
    }, 0));`);
}

// Putting the same text into the editor again: its share of the Open. In
// edit mode, since a change in read mode renders the preview anew, which
// would still be under way when the next Open is timed; that Open goes back
// to read mode.
async function measureEditorSet(app, { inReadMode = true } = {}) {
  if (inReadMode) await app.session.execute("document.querySelector('#toggle').click();");
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    // The editor's first frame since it was shown again is not part of it.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const text = ${pageEditor.text};
      ${pageEditor.setText("''")}
      const start = performance.now();
      ${pageEditor.setText('text')}
      void document.querySelector('#editor').offsetHeight;
      done(performance.now() - start);
    }));`);
}

// A click on the toggle to the next frame, to the frame after a new render
// first replaces what the preview held (the last render's content comes
// back at once and stays in view until the new one reaches the reader's
// place), and to the end of that render.
const TOGGLE = `
  const done = arguments[0];
  const preview = document.querySelector('#preview');
  const times = {};
  const start = performance.now();
  const observer = new MutationObserver((records) => {
    if (times.screen !== undefined || !records.some((record) => record.removedNodes.length > 0)) return;
    times.screen = -1;
    requestAnimationFrame(() => setTimeout(() => { times.screen = performance.now() - start; }, 0));
  });
  observer.observe(preview, { childList: true });
  document.querySelector('#toggle').click();
  requestAnimationFrame(() => setTimeout(() => {
    times.frame = performance.now() - start;
    const wait = () => {
      if (preview.hasAttribute('aria-busy') || times.screen === -1) { setTimeout(wait, 20); return; }
      observer.disconnect();
      times.complete = performance.now() - start;
      done(times);
    };
    wait();
  }, 0));`;

// With the reader halfway down: read → edit, edit → read without an edit
// (twice each), then read → edit, one typed key, and edit → read.
async function measureToggles(app) {
  await app.session.execute("const p = document.querySelector('#preview'); p.scrollTop = p.scrollHeight / 2;");
  const toEdit = [];
  const toRead = [];
  for (let i = 0; i < 2; i += 1) {
    toEdit.push((await app.session.executeAsync(TOGGLE)).frame);
    toRead.push((await app.session.executeAsync(TOGGLE)).frame);
  }
  await app.session.executeAsync(TOGGLE);
  await app.type('x');
  const edited = await app.session.executeAsync(TOGGLE);
  return {
    toEdit: Math.max(...toEdit), toRead: Math.max(...toRead),
    editedFrame: edited.frame, editedScreen: edited.screen ?? edited.frame, editedComplete: edited.complete,
  };
}

// Memory once what the render left behind (the worker's heap, freed pages
// not yet handed back) has gone: read each second until it stops falling,
// from after the worker of a long render is ended (the reader leaves the
// window alone for 3 s first). Also gives the longest frame gap meanwhile:
// what ending the worker costs the reader.
async function settledPssMib(app) {
  await app.session.execute(`
    const quiet = window.quietFrames = { longest: 0, stop: false };
    let last = performance.now();
    const tick = (t) => {
      quiet.longest = Math.max(quiet.longest, t - last);
      last = t;
      if (!quiet.stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`);
  await new Promise((done) => setTimeout(done, 4000));
  let last = windowPssMib(app);
  let settled = last;
  for (let i = 0; i < 10; i += 1) {
    await new Promise((done) => setTimeout(done, 1000));
    const now = windowPssMib(app);
    settled = now;
    if (last - now < 8) break;
    last = now;
  }
  const quietLongest = await app.session.execute('window.quietFrames.stop = true; return window.quietFrames.longest;');
  return { settled, quietLongest };
}

const fmt = (ms) => (Number.isFinite(ms) ? ms.toFixed(0) : '—').padStart(8);

await scenario('preview benchmark', async ({ folder, startApp }) => {
  const floor = await buildFloor('iife');
  // A window of its own per document: what the last document left in the
  // web process's heap weighs on none of the next one's figures.
  const startMeasuredApp = async () => {
    const app = await startApp();
    await app.session.setScriptTimeout(LIMIT_MS);
    await app.session.execute(INSTALL_MARKS);
    await app.session.execute(floor);
    return app;
  };
  // QUILLMERE_BENCH_ONLY: a comma-separated list of parts of the labels to run.
  const only = process.env.QUILLMERE_BENCH_ONLY?.split(',');
  const rows = [];
  for (const doc of DOCUMENTS) {
    if (only && !only.some((part) => doc.label.includes(part))) continue;
    const bytes = doc.make();
    const file = path.join(folder, doc.name);
    writeFileSync(file, bytes);
    const runs = [];
    let app = await startMeasuredApp();
    const emptyMib = windowPssMib(app);
    for (let i = 0; i < doc.repeats; i += 1) {
      const open = await measureOpen(app, file);
      open.emptyMib = emptyMib;
      // Later runs in the same window also hold what the floor's whole
      // render left for the collector.
      open.readMib = i === 0 ? windowPssMib(app) : runs[0].readMib;
      if (i === 0) Object.assign(open, await settledPssMib(app).then(({ settled, quietLongest }) => ({ settledMib: settled, quietLongest })));
      else Object.assign(open, { settledMib: runs[0].settledMib, quietLongest: runs[0].quietLongest });
      Object.assign(open, await measureToggles(app));
      await waitFor('the preview complete again', () => app.session.execute(
        "return !document.querySelector('#preview').hasAttribute('aria-busy');"), { limitMs: LIMIT_MS, everyMs: 200 });
      if (doc.floorApart) {
        // A second whole render of the 10 MB document in the same web
        // process runs into a WebKit allocator fault: once the process has
        // 65,530 memory mappings (vm.max_map_count) its threads spin in
        // madvise for good. The floor gets a window of its own, with the
        // text put in the editor in edit mode, where nothing renders.
        await app.quit();
        app = await startMeasuredApp();
        await app.session.execute(pageEditor.setText('arguments[0]'), bytes.toString('utf8'));
      }
      const floorRun = await measureFloor(app, doc.floorLayout !== false);
      open.floor = floorRun.whole;
      open.floorMarkdown = floorRun.markdown;
      open.editorSet = await measureEditorSet(app, { inReadMode: !doc.floorApart });
      runs.push(open);
      console.log(JSON.stringify({ document: doc.label, bytes: bytes.length, ...open }));
    }
    await app.quit();
    app = await startMeasuredApp();
    const { peakMib } = await measureOpen(app, file, { samplePeak: true });
    console.log(JSON.stringify({ document: doc.label, peakMib }));
    for (const run of runs) run.peakMib = peakMib;
    await app.quit();
    const pick = (key) => median(runs.map((run) => run[key]));
    const row = { label: doc.label };
    for (const key of Object.keys(runs[0])) row[key] = pick(key);
    rows.push(row);
  }

  console.log('\nPreview of an opened document (median ms; Return in the Open dialog = 0)');
  console.log('document            first  complete   longest   over 50    render     floor  render/floor');
  for (const r of rows) {
    console.log(`${r.label.padEnd(16)} ${fmt(r.first)}  ${fmt(r.complete)}  ${fmt(r.longest)}  ${`${r.over50}/${r.frames}`.padStart(8)}` +
      `  ${fmt(r.render)}  ${fmt(r.floor)}  ${(r.render / r.floor).toFixed(2).padStart(11)}x`);
  }
  console.log('\nBefore the render (median ms): Return → answer in page | answer → render start | editor set alone;');
  console.log('floor: markdown-it alone | with layout and frame');
  for (const r of rows) {
    console.log(`${r.label.padEnd(16)} ${fmt(r.untilAnswer)} ${fmt(r.answerToRender)} ${fmt(r.editorSet)}   | ` +
      `${fmt(r.floorMarkdown)} ${fmt(r.floor)}`);
  }
  console.log('\nMode toggle, reader halfway down (ms, click → frame; the worst of 2) and memory in read mode (PSS MiB)');
  console.log('document          read→edit  edit→read | after a key: frame  first screen  complete | read mode: peak  at end  settled  empty | more: settled  peak | quiet gap');
  for (const r of rows) {
    console.log(`${r.label.padEnd(16)} ${fmt(r.toEdit)}  ${fmt(r.toRead)}  | ${fmt(r.editedFrame)}     ${fmt(r.editedScreen)}  ` +
      `${fmt(r.editedComplete)} | ${fmt(r.peakMib)} ${fmt(r.readMib)} ${fmt(r.settledMib)} ${fmt(r.emptyMib)} | ${fmt(r.settledMib - r.emptyMib)} ${fmt(r.peakMib - r.emptyMib)} | ${fmt(r.quietLongest)}`);
  }
  console.log('\nGoals: first ≤ 1000 ms at 1 MB and ≤ 1500 ms at 10 MB; longest ≤ 50 ms; render ≤ 1.10 × floor;');
  console.log('read → edit and edit → read ≤ 100 ms; after a key ≤ 300 ms to the first screen; read mode ≤ empty + 1024 MiB, settled and at its peak.');
}, { limitMs: 3_600_000 });
