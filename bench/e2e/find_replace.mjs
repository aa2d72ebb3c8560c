// Times find and replace in the editor of the real window, on Markdown
// notes of 1 MB and 10 MB that hold "needle" 1,000 and 10,000 times: from the
// last key typed in the query field to the frame that paints the count
// (the first match is selected before the count is known), for a query
// found throughout, one found nowhere and one found everywhere; the longest
// gap between the page's tasks meanwhile, which bounds its longest task;
// and "全部替换" of every "needle" (click to the frame after the edit), with
// a check that one undo takes it back. Environment: QUILLMERE_BENCH_SIZES,
// comma-separated byte counts (1 MB and 10 MB by default).
// Prints figures and checks nothing else.
import assert from 'node:assert/strict';

import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';
import { Keys } from '../../tests/e2e/lib/webdriver.mjs';
import { markdownNotes } from '../../web/samples/index.js';

const LIMIT_MS = 600_000;
const ROUNDS = 3;
const SIZES = (process.env.QUILLMERE_BENCH_SIZES || '1048576,10485760').split(',').map(Number);
const FIELD = '.find-bar .find-field';
// [what, query]
const QUERIES = [['found 10,000 times', 'needle'], ['found once', 'Section 0'], ['found nowhere', 'zqxj'], ['found everywhere', 'e']];

// Notes of about `bytes` with "needle" after `needles` of their list items,
// spread evenly.
function notesWithNeedles(bytes, needles) {
  const lines = markdownNotes(bytes).split('\n');
  const items = lines.map((line, index) => (line.startsWith('- 要点一') ? index : -1)).filter((index) => index >= 0);
  for (let j = 0; j < items.length; j += 1) {
    if (Math.floor((j * needles) / items.length) !== Math.floor(((j + 1) * needles) / items.length)) lines[items[j]] += ' needle';
  }
  return lines.join('\n');
}

// In the page: watches the count and the gaps between tasks from now on.
const WATCH = `
  const count = document.querySelector('.find-bar .find-count');
  const field = document.querySelector('.find-bar .find-field');
  const watch = window.__findWatch = { lastInput: 0, painted: 0, text: '', longest: 0, running: true };
  field.addEventListener('input', () => { watch.lastInput = performance.now(); });
  // The count is busy while the matches are counted; its text may be the
  // same for the query before the last key.
  new MutationObserver(() => {
    if (count.hasAttribute('aria-busy')) return;
    const text = count.textContent;
    requestAnimationFrame(() => setTimeout(() => { watch.painted = performance.now(); watch.text = text; }, 0));
  }).observe(count, { childList: true, characterData: true, subtree: true, attributes: true, attributeFilter: ['aria-busy'] });
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    watch.longest = Math.max(watch.longest, now - last);
    last = now;
    if (watch.running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);`;

await scenario('find and replace benchmark', async ({ startApp }) => {
  for (const bytes of SIZES) {
    const needles = Math.round((bytes / 10485760) * 10000);
    const text = notesWithNeedles(bytes, needles);
    // A window of its own per size, so one size's heap does not weigh on the next.
    const app = await startApp();
    await app.session.setScriptTimeout(LIMIT_MS);
    await app.session.executeAsync(`
      const done = arguments[1];
      document.querySelector('#editor').value = arguments[0];
      document.querySelector('#editor').setSelectionRange(0);
      requestAnimationFrame(() => done());`, text);
    await app.session.chord(Keys.CONTROL, 'h');
    await waitFor('the find bar', () => app.session.execute(`return document.activeElement === document.querySelector('${FIELD}');`));
    await app.session.execute(WATCH);

    for (const [what, query] of QUERIES) {
      const times = [];
      let longest = 0;
      let shown = '';
      for (let round = 0; round < ROUNDS; round += 1) {
        await app.session.execute(`
          const field = document.querySelector('${FIELD}');
          field.value = '';
          field.dispatchEvent(new Event('input'));
          document.querySelector('#editor').setSelectionRange(0);
          field.focus();`);
        await waitFor('the count cleared', () => app.session.execute('return window.__findWatch.text === "";'));
        await app.session.execute('window.__findWatch.longest = 0; window.__findWatch.painted = 0;');
        await app.session.type(FIELD, query);
        const seen = await waitFor(`the count of "${query}"`, () => app.session.execute(`
          const watch = window.__findWatch;
          const field = document.querySelector('${FIELD}');
          return field.value === arguments[0] && /共|无结果/.test(watch.text) && watch.painted > watch.lastInput
            && { ms: watch.painted - watch.lastInput, text: watch.text, longest: watch.longest };`, query),
        { limitMs: LIMIT_MS, everyMs: 20 });
        times.push(seen.ms);
        longest = Math.max(longest, seen.longest);
        shown = seen.text;
      }
      const list = times.map((ms) => ms.toFixed(0).padStart(6)).join('');
      console.log(`${String(bytes).padStart(9)} bytes  ${what.padEnd(18)} key → count painted${list} ms` +
        `   longest task ≤ ${longest.toFixed(0)} ms   "${shown}"`);
    }

    // "全部替换" of every needle, then one undo.
    await app.session.execute(`
      const field = document.querySelector('${FIELD}');
      field.value = 'needle';
      field.dispatchEvent(new Event('input'));
      const replacement = document.querySelector('.find-bar .find-replace-field');
      replacement.value = 'pin';
      replacement.dispatchEvent(new Event('input'));`);
    await waitFor('needles counted', () => app.session.execute('return /共/.test(window.__findWatch.text);'), { limitMs: LIMIT_MS });
    const replaced = await app.session.executeAsync(`
      const done = arguments[0];
      const start = performance.now();
      document.querySelector('.find-bar .find-replace-all').click();
      const clicked = performance.now() - start;
      requestAnimationFrame(() => setTimeout(() => done({ clicked, painted: performance.now() - start }), 0));`);
    const after = await app.session.execute("return document.querySelector('#editor').value;");
    assert.equal(after, text.replaceAll('needle', 'pin'));
    await app.session.execute("document.querySelector('#editor [contenteditable]').focus();");
    await app.session.chord(Keys.CONTROL, 'z');
    const undone = await waitFor('the undo', () => app.session.execute(`
      const text = document.querySelector('#editor').value;
      return !text.includes(' pin') && text;`), { limitMs: LIMIT_MS });
    console.log(`${String(bytes).padStart(9)} bytes  全部替换 of ${needles} matches: ${replaced.clicked.toFixed(0)} ms in the click, ` +
      `${replaced.painted.toFixed(0)} ms to the next frame; one undo restores the text: ${undone === text}`);
    await app.session.execute('window.__findWatch.running = false;');
    await app.quit();
  }
}, { limitMs: 3_600_000 });
