// Times what the bridge carries in the real window, each beside its floor
// measured in the same run:
//   Save 1 MB and 10 MB in edit mode: Control+S → "已保存" painted; floor:
//     the page's UTF-8 encoding of the text + the native save alone.
//   Open 10 MB: Return in the dialog → the text in the editor (the footer's
//     count shows its length), with the answer reaching the page on the
//     way; floor: the native open alone. The read-mode render that follows
//     is not part of it. The transfer is what is left of the answer's time
//     after the native open and the dialog's own part, measured as Open of
//     a 1 KB document.
//   A 20 MiB image: the page's request → the data URL in the page; floor:
//     the native read and Base64 alone.
//   A trivial call's round trip (the page's clock over a batch).
// Each large payload also gets its transfer's share: the time that is
// neither its floor nor, for Open, the dialog; for Save, the time of the
// save_document call alone beyond the floor.
// Prints figures and checks nothing.
import { writeFileSync } from 'node:fs';
import path from 'node:path';

import { pageEditor } from '../../tests/e2e/lib/app.mjs';
import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { median, nativeMs as nativeStepMs, saveMarks, timeImageCall, wallNow } from './page_timing.mjs';
const LIMIT_MS = 600_000;
const REPEATS = Number(process.env.QUILLMERE_BENCH_REPEATS || 5);

// The footer's count: the editor holds a text of `length` UTF-16 units.
const countShows = (app, length) => async () =>
  (await app.session.execute("return document.querySelector('#count').textContent;")) === `${length} 字符`;
const fmt = (ms) => ms.toFixed(1).padStart(9);
const share = (part, whole) => `${((100 * part) / whole).toFixed(0)}%`;

function documentText(targetBytes) {
  const unit = '## 第一节 Section\n\n这是一段用来测量保存速度的中文文字，夹着 some English words。\n\n- 列表项 one\n\n';
  return unit.repeat(Math.max(1, Math.round(targetBytes / Buffer.byteLength(unit))));
}

const nativeMs = (mode, file, repeats) => nativeStepMs(mode, file, repeats, LIMIT_MS);

// When the status line changed and the frame after it; when Control+S went
// down; when an answer event reached the page (calls sent as messages).
const INSTALL_MARKS = `
  const now = () => performance.timeOrigin + performance.now();
  window.benchMarks = {};
  new MutationObserver(() => {
    window.benchMarks.statusDom = now();
    requestAnimationFrame(() => { window.benchMarks.statusFrame = now(); });
  }).observe(document.querySelector('#status'), { childList: true, characterData: true, subtree: true });
  window.addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') window.benchMarks.saveKey = now();
  }, true);
  window.addEventListener('quillmere-bridge-answer', () => { window.benchMarks.answered = now(); }, true);
  window.addEventListener('quillmere-bridge-piece', () => { window.benchMarks.called ??= now(); }, true);
  new MutationObserver(() => { window.benchMarks.counted ??= now(); })
    .observe(document.querySelector('#count'), { childList: true, characterData: true, subtree: true });`;

// Control+S → "已保存" painted, and its parts: the page before the call
// (up to the long text's leaving for the relay), the call, the page after
// it up to the status line, and the frame that paints it.
async function measureSave(app) {
  const marks = await saveMarks(app, LIMIT_MS);
  return [marks.statusFrame - marks.saveKey, marks.called - marks.saveKey, marks.answered - marks.called,
    marks.statusDom - marks.answered, marks.statusFrame - marks.statusDom];
}

// save_document with the editor's text, called straight from the page:
// the bridge's part of a Save without the page's own steps around it.
function measureSaveCall(app, docPath) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const text = ${pageEditor.text};
    const start = performance.now();
    window.quillmereHost.invoke('save_document', { path: arguments[0], text })
      .then(() => done(performance.now() - start), (e) => done(String(e)));`, docPath);
}

// One of the page's own steps of a Save: the editor's text as a string.
function measureEditorText(app) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const start = performance.now();
    const text = ${pageEditor.text};
    done([performance.now() - start, text.length]);`);
}

// The page's share of the floor: encoding the editor's text as UTF-8.
function measureEncode(app) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const text = ${pageEditor.text};
    const start = performance.now();
    const bytes = new TextEncoder().encode(text);
    done([performance.now() - start, bytes.byteLength]);`);
}

function measureTrivial(app, calls) {
  return app.session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const call = () => window.quillmereHost.invoke('read_image_data', { path: 'relative.png' }).catch(() => {});
    (async () => {
      for (let i = 0; i < 20; i++) await call();
      const start = performance.now();
      for (let i = 0; i < arguments[0]; i++) await call();
      done((performance.now() - start) / arguments[0]);
    })();`, calls);
}

await scenario('bridge-path benchmark', async ({ folder, startApp }) => {
  const app = await startApp();
  await app.session.setScriptTimeout(LIMIT_MS);
  await app.session.execute(INSTALL_MARKS);
  const lines = [];

  // Return → the answer in the page for a document too small to take
  // time: the dialog's own part of an Open.
  const smallPath = path.join(folder, 'small.md');
  writeFileSync(smallPath, documentText(1024));
  const smallOpens = [];
  for (let i = 0; i < 3; i += 1) {
    await app.session.execute('window.benchMarks = {};');
    let start = 0;
    await app.openThroughDialog(smallPath, { beforeAccept: () => { start = wallNow(); } });
    const marks = await waitFor('the answer in the page',
      () => app.session.execute('return window.benchMarks.answered ? window.benchMarks : null;'),
      { limitMs: LIMIT_MS });
    smallOpens.push(marks.answered - start);
  }
  const dialogPart = median(smallOpens);

  // Open each document (timing the 10 MB one up to the text in the editor),
  // then Save it in edit mode.
  for (const [label, bytes] of [['1 MB', 1024 * 1024], ['10 MB', 10 * 1024 * 1024]]) {
    const docPath = path.join(folder, `doc-${bytes}.md`);
    const text = documentText(bytes);
    writeFileSync(docPath, text);
    await app.session.execute('window.benchMarks = {};');
    let start = 0;
    await app.openThroughDialog(docPath, { beforeAccept: () => { start = wallNow(); } });
    const marks = await waitFor('the answer in the page',
      () => app.session.execute('return window.benchMarks.answered ? window.benchMarks : null;'),
      { limitMs: LIMIT_MS });
    const untilAnswer = marks.answered - start;
    await waitFor('the document in the editor', countShows(app, text.length), { limitMs: LIMIT_MS });
    if (label === '10 MB') {
      const { counted } = await app.session.execute('return window.benchMarks;');
      const nativeOpen = await nativeMs('open', docPath, REPEATS + 2);
      const whole = counted - start;
      const transfer = untilAnswer - nativeOpen - dialogPart;
      lines.push(`Open ${label.padEnd(6)} Return → text in the editor ${fmt(whole)}: answer in page ${untilAnswer.toFixed(1)} (native open alone ${nativeOpen.toFixed(1)}, the dialog's part ${dialogPart.toFixed(1)}); transfer ${transfer.toFixed(1)} = ${share(transfer, whole)}`);
      console.log(lines.at(-1));
    }

    await app.session.execute("document.querySelector('#toggle').click();");
    await waitFor('edit mode', () => app.session.execute("return document.querySelector('#preview').hidden;"),
      { limitMs: LIMIT_MS });

    // The native save alone rewrites the same text to a copy in the same
    // folder, once beside each Save: the disk's pace drifts over a run.
    // Not the window's file: the window would take that for another
    // program's change and ask before its next Save.
    const nativePath = path.join(folder, `native-${bytes}.md`);
    writeFileSync(nativePath, text);
    const nativeSaves = [];
    const saves = [];
    const encodes = [];
    const calls = [];
    const texts = [];
    const parts = [];
    for (let i = 0; i < REPEATS; i += 1) {
      const [save, ...steps] = await measureSave(app);
      saves.push(save);
      parts.push(steps);
      encodes.push((await measureEncode(app))[0]);
      calls.push(await measureSaveCall(app, docPath));
      texts.push((await measureEditorText(app))[0]);
      nativeSaves.push(await nativeMs('save', nativePath, 1));
    }
    const nativeSave = median(nativeSaves);
    if (calls.some((ms) => typeof ms !== 'number')) throw new Error(`save_document failed: ${calls}`);
    const floor = median(encodes) + nativeSave;
    const [, encodedBytes] = await measureEncode(app);
    if (encodedBytes !== Buffer.byteLength(text)) throw new Error(`the editor held ${encodedBytes} bytes`);
    const whole = median(saves);
    const transfer = median(calls) - floor;
    lines.push(`Save ${label.padEnd(6)} whole ${fmt(whole)}  floor ${fmt(floor)} (encode ${median(encodes).toFixed(1)} + native ${nativeSave.toFixed(1)})  ${(whole / floor).toFixed(2)}x; the call alone ${median(calls).toFixed(1)}, transfer ${transfer.toFixed(1)} = ${share(transfer, whole)}; the page's steps around the call ${(whole - median(calls)).toFixed(1)}, of which the editor's text as a string ${median(texts).toFixed(1)}`);
    const part = (index) => median(parts.map((steps) => steps[index])).toFixed(1);
    lines.push(`             Control+S: before the call ${part(0)}, the call ${part(1)}, after it ${part(2)}, the frame ${part(3)}`);
    console.log(lines.at(-1));
  }

  // A 20 MiB image (bytes that need no decoding: read and Base64 only).
  {
    const imagePath = path.join(folder, 'big.png');
    const image = Buffer.alloc(20 * 1024 * 1024, 0x41);
    Buffer.from('89504e470d0a1a0a', 'hex').copy(image);  // read only with a PNG's signature
    writeFileSync(imagePath, image);
    const times = [];
    let length = 0;
    for (let i = 0; i < REPEATS; i += 1) [times[i], length] = await timeImageCall(app, imagePath);
    const nativeImage = await nativeMs('image', imagePath, REPEATS + 2);
    const whole = median(times);
    lines.push(`Image 20 MiB request → data URL (${length} characters) ${fmt(whole)}  native alone ${fmt(nativeImage)}  transfer ${fmt(whole - nativeImage)} = ${share(whole - nativeImage, whole)}`);
    console.log(lines.at(-1));
  }

  const trivial = [];
  for (let i = 0; i < REPEATS; i += 1) trivial.push(await measureTrivial(app, 200));
  lines.push(`Trivial call round trip, mean over 200 calls ${median(trivial).toFixed(3)} ms`);

  console.log('\nBridge path (median ms; Save goals: 10 MB ≤ 600 and ≤ 1.5x floor, 1 MB ≤ 300)');
  for (const line of lines) console.log(line);
}, { limitMs: 3_600_000 });
