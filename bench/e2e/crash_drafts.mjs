// Crash test of drafts: QUILLMERE_CRASH_KILLS (200) times, a driver types
// into a 1 MB document and the program is killed (SIGKILL) at a random
// moment; the next start must show exactly the text typed up to some
// moment no more than 5 s before the kill, and no draft may have been set
// aside as damaged. Long (about ten seconds a kill), so it is a target of
// its own, not part of the test suite: cmake --build <dir> --target crash-drafts
// Prints a line per kill and a summary; exits 1 on the first wrong text.

import { readdirSync } from 'node:fs';

import { waitFor } from '../../tests/e2e/lib/poll.mjs';
import { draftFolder, draftsOnDisk, killProgram, windowOf } from '../../tests/e2e/lib/program.mjs';
import { scenario } from '../../tests/e2e/lib/scenario.mjs';

const KILLS = Number(process.env.QUILLMERE_CRASH_KILLS || 200);
const BOUND_MS = 5000;
const UNIT = '## Heading\n\nA paragraph with **bold** and `code`，中文句子也在这里。\n\n';
const BASE = UNIT.repeat(Math.round((1024 * 1024) / Buffer.byteLength(UNIT)));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const randomBetween = (low, high) => low + Math.random() * (high - low);

await scenario('drafts survive kills', async ({ startApp }) => {
  let expected = null; // what the next start must show: a set of texts
  let worstAgeMs = 0;
  for (let kill = 1; kill <= KILLS; kill += 1) {
    const app = await startApp();
    const window = await windowOf();
    let text;
    const log = [];
    if (expected === null) {
      // The 1 MB text is the ground the kills type on: it is on disk before
      // the first kill's clock starts, else a kill within the bound may
      // rightly give back the empty editor and every later kill types into
      // a few words instead of a megabyte.
      await app.setEditorText(BASE);
      const baseBytes = Buffer.byteLength(BASE);
      await waitFor('the first draft on disk', () => draftsOnDisk().some((d) => d.bytes.length >= baseBytes),
        { limitMs: 120_000, everyMs: 100 });
      text = BASE;
    } else {
      // A draft is on disk from the first kill on: every start restores it.
      // "就绪" is the page's first status, before the draft is asked for.
      const view = await app.waitForView('the draft restored',
        (v) => v.status === '已恢复未保存的内容', { limitMs: 120_000 });
      text = view.editor;
      // Typing only appends, so the texts the editor held within the bound
      // are the prefixes of the last one that reach the one standing at
      // the bound's start (a word may have been typed in part).
      if (!(expected.last.startsWith(text) && text.length >= expected.atBound.length)) {
        throw new Error(`kill ${kill - 1}: the restored text (${text.length} units) was not in the editor within 5 s before the kill`
          + ` (${expected.atBound.length}..${expected.last.length})`);
      }
      const typedAt = expected.log.find((e) => e.text.length >= text.length);
      worstAgeMs = Math.max(worstAgeMs, typedAt ? expected.killedAt - typedAt.at : 0);
      const aside = readdirSync(draftFolder()).filter((n) => n.startsWith('set-aside-'));
      if (aside.length > 0) throw new Error(`kill ${kill - 1}: drafts set aside as damaged: ${aside}`);
    }
    // Type short words at the end until the kill, logging each known text.
    // Focus first, then the caret: focusing the editable element lets the
    // editor take the browser's selection, which can still be at the start
    // when the page is slow, and typing would then go before the text.
    await app.session.execute(
      "const e = document.querySelector('#editor'); e.querySelector('[contenteditable]').focus(); e.setSelectionRange(e.value.length);");
    log.push({ at: Date.now(), text });
    let typing = true;
    let reaching = text;
    const typer = (async () => {
      let n = 0;
      while (typing) {
        const word = ` w${kill}.${n += 1}`;
        reaching = text + word;
        try {
          await app.type(word);
        } catch {
          return;
        }
        if (!typing) return; // the kill came during this key: its text is unknown
        text += word;
        log.push({ at: Date.now(), text });
      }
    })();
    await sleep(randomBetween(300, 9000));
    typing = false;
    const killedAt = Date.now();
    await killProgram(window);
    await typer;
    await app.quit();
    const from = killedAt - BOUND_MS;
    const standing = [...log].reverse().find((e) => e.at < from) ?? log[0];
    expected = { last: reaching, atBound: standing.text, log, killedAt };
    console.log(`kill ${kill}: after ${log.length - 1} words, ${(killedAt - log[0].at) / 1000} s of typing`);
  }
  console.log(`\n${KILLS} kills: every start showed a text typed within ${BOUND_MS / 1000} s before its kill; worst age ${(worstAgeMs / 1000).toFixed(1)} s`);
}, { limitMs: 24 * 3600 * 1000 });
