// Times one keystroke in the real window: a real key through the driver, and
// on the page's clock from the key-down event to the frame that shows the
// typed letter (the next animation frame, then a task, so the frame's style,
// layout and paint are inside). Median of QUILLMERE_KEYSTROKES keys (7) after
// one key not counted, with the caret at the start and in the middle of:
//   100 KB, 1 MB and 10 MB of Markdown, and 100 KB and 10 MB (as GBK) of
//   Chinese prose in long paragraphs,
// and of an empty editor, which gives the floor of the machine at the time;
// then 100 KB, 150 KB, 1 MB and 10 MB of Markdown and the 10 MB prose again,
// typed into after their preview was complete.
// The text is put in the editor through its `value`, as a script would, so
// the figure is the editor's alone, and in the last rows what a rendered
// preview adds to it. QUILLMERE_BENCH_ONLY: a comma-separated list of parts
// of the labels to run. Prints a table; the goal is ≤ 20 ms at every size.
// It checks nothing: figures only.

import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';

const KEYSTROKES = Number(process.env.QUILLMERE_KEYSTROKES || 7);
// A text area of the web engine takes seconds per key at 10 MB.
const LIMIT_MS = 600_000;

// Markdown of the kind people write: headings, prose, lists, code.
const MARKDOWN_UNIT = [
  '## 第二章 Chapter heading',
  '',
  'A paragraph of notes with **bold**, `inline code` and a [link](https://example.com/page)，',
  '中间夹着中文句子，写得和真的笔记一样长，好让换行和测量都像平常那样。',
  '',
  '- first item',
  '- 第二项',
  '',
  '```python',
  'def area(r):',
  '    return 3.14159 * r * r',
  '```',
  '',
].join('\n');

// Prose without markup in long paragraphs, as a novel saved as TXT.
const PROSE_SENTENCES = [
  '天色渐渐暗了下来，街上的行人也越来越少，只有远处的灯火还在一闪一闪地亮着。',
  '他站在桥头，望着河水缓缓流过，心里想着那些已经过去了很多年的事情。',
  '老人说，这座城市从前并不是这个样子的，那时候到处都是田野和小路。',
  '风从北边吹过来，带着一点凉意，也带着远方山里的松树的气味。',
  '她没有回答，只是把手里的信又看了一遍，然后轻轻地折好，放进了口袋。',
];
const PROSE_UNIT = PROSE_SENTENCES.join('').repeat(6) + '\n\n';

// [label, unit, bytes of one unit as stored, target bytes, read first]; read
// first: the document is shown in read mode until its preview is complete,
// then typed into back in the editor, as after opening it.
const DOCUMENTS = [
  // The same key in an empty editor: the floor of this machine at this moment.
  ['empty', '', 1, 0],
  ['100 KB Markdown', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 100 * 1024],
  ['1 MB Markdown', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 1024 * 1024],
  ['10 MB Markdown', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 10 * 1024 * 1024],
  // GBK: two bytes a Chinese character, one a line break. The short one
  // tells a cost of the size from one of the long wrapped paragraphs.
  ['100 KB Chinese TXT', PROSE_UNIT, 2 * (PROSE_UNIT.length - 2) + 2, 100 * 1024],
  ['10 MB Chinese TXT', PROSE_UNIT, 2 * (PROSE_UNIT.length - 2) + 2, 10 * 1024 * 1024],
  // Previews up to 2,000 blocks stay laid out while the editor shows; 150
  // KB of these notes is about 1,850 blocks, near the largest of them.
  ['150 KB Markdown, read', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 150 * 1024, true],
  ['100 KB Markdown, read', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 100 * 1024, true],
  ['1 MB Markdown, read', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 1024 * 1024, true],
  ['10 MB Markdown, read', MARKDOWN_UNIT, Buffer.byteLength(MARKDOWN_UNIT), 10 * 1024 * 1024, true],
  ['10 MB TXT, read', PROSE_UNIT, 2 * (PROSE_UNIT.length - 2) + 2, 10 * 1024 * 1024, true],
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Key-down to the frame after it, per typed "x", on the page's clock.
const INSTALL_CLOCK = `
  window.keyFrames = [];
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'x') return;
    const start = Math.min(event.timeStamp, performance.now());
    requestAnimationFrame(() => setTimeout(() => window.keyFrames.push(performance.now() - start), 0));
  }, true);`;

// Puts the text in the editor, waits for the frame after it, and gives its length.
const SET_TEXT = `
  const done = arguments[arguments.length - 1];
  const editor = document.querySelector('#editor');
  editor.value = arguments[0].repeat(arguments[1]);
  requestAnimationFrame(() => setTimeout(() => done(editor.value.length), 0));`;

// Focuses the editor and puts the caret at `arguments[0]`.
const PLACE_CARET = `
  const editor = document.querySelector('#editor');
  (editor.querySelector('[contenteditable]') ?? editor).focus();
  editor.setSelectionRange(arguments[0], arguments[0]);`;

// Read mode until the preview is complete, then back to the editor.
async function readThrough(app) {
  await app.session.execute("document.querySelector('#toggle').click();");
  await waitFor('the preview complete', () => app.session.execute(`
    const preview = document.querySelector('#preview');
    return preview.childElementCount > 0 && !preview.hasAttribute('aria-busy');`), { limitMs: LIMIT_MS, everyMs: 100 });
  await app.session.execute("document.querySelector('#toggle').click();");
}

const countOf = (app) => app.session.execute("return document.querySelector('#count').textContent;");

async function typeOne(app) {
  const before = await app.session.execute('return window.keyFrames.length;');
  await app.session.press('x');
  return waitFor('the frame after the key', () => app.session.execute(
    'return window.keyFrames.length > arguments[0] ? window.keyFrames[arguments[0]] : null;', before),
  { limitMs: LIMIT_MS, everyMs: 20 });
}

async function measure(app, length, caret) {
  await app.session.execute(PLACE_CARET, caret);
  await typeOne(app); // scrolls the caret into view; not counted
  const times = [];
  for (let i = 0; i < KEYSTROKES; i += 1) times.push(await typeOne(app));
  const count = await countOf(app);
  if (count !== `${length + KEYSTROKES + 1} 字符`) throw new Error(`keys went astray: count ${count}, length ${length}`);
  return { median: median(times), max: Math.max(...times) };
}

await scenario('keystroke benchmark', async ({ startApp }) => {
  const app = await startApp();
  await app.session.setScriptTimeout(LIMIT_MS);
  await app.session.execute(INSTALL_CLOCK);
  const rows = [];
  const only = process.env.QUILLMERE_BENCH_ONLY?.split(',');
  for (const [label, unit, unitBytes, bytes, readFirst = false] of DOCUMENTS) {
    if (only && !only.some((part) => label.includes(part))) continue;
    const repeats = Math.max(1, Math.round(bytes / unitBytes));
    const row = { document: label };
    for (const [place, at] of [['start', () => 0], ['middle', (n) => Math.floor(n / 2)]]) {
      const length = await app.session.executeAsync(SET_TEXT, unit, repeats);
      if (readFirst) await readThrough(app);
      const { median: ms, max } = await measure(app, length, at(length));
      row[place] = ms;
      row[`${place}Max`] = max;
      row.length = length;
    }
    rows.push(row);
    console.log(JSON.stringify(row));
  }
  console.log(`\nKeystroke → next frame, median of ${KEYSTROKES} (ms; worst in brackets)`);
  console.log('document              UTF-16 units     caret at start    caret in middle');
  for (const r of rows) {
    console.log(`${r.document.padEnd(20)} ${String(r.length).padStart(13)}` +
      `  ${r.start.toFixed(1).padStart(9)} (${r.startMax.toFixed(0).padStart(5)})` +
      `  ${r.middle.toFixed(1).padStart(9)} (${r.middleMax.toFixed(0).padStart(5)})`);
  }
  console.log('\nGoal: ≤ 20 ms at every size.');
}, { limitMs: 3_600_000 });
