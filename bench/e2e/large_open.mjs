// How large a document the window carries: opens Markdown documents of
// growing size up to Open's limit (256 MiB) through the real window and
// prints, for each, the time from the dialog's Return until the page shows
// the file, and the peak memory of the native process and the web process.
// It checks nothing: figures only. QUILLMERE_LARGE_SIZES_MIB picks the sizes
// ("16,64,256"), QUILLMERE_LARGE_LIMIT_S how long to wait for each (600).

import { closeSync, openSync, writeSync } from 'node:fs';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import { scenario } from '../../tests/e2e/lib/scenario.mjs';

const MIB = 1024 * 1024;
const SIZES_MIB = (process.env.QUILLMERE_LARGE_SIZES_MIB ?? '16,64,256').split(',').map(Number);
const LIMIT_MS = Number(process.env.QUILLMERE_LARGE_LIMIT_S ?? 600) * 1000;

// Paragraphs of plain ASCII prose, ten lines each, exactly `bytes` long.
function writeDocument(file, bytes) {
  const line = 'Some words of a paragraph that goes on for a while, written as plain prose.\n';
  const unit = Buffer.from(line.repeat(10) + '\n');
  const block = Buffer.concat(Array(Math.ceil(MIB / unit.length)).fill(unit)).subarray(0, MIB);
  const descriptor = openSync(file, 'w');
  for (let written = 0; written < bytes; written += MIB) writeSync(descriptor, block, 0, Math.min(MIB, bytes - written));
  closeSync(descriptor);
}

function children(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) found.push(Number(entry));
    } catch {
      // gone
    }
  }
  return found;
}

// Peak resident memory in MiB of each process below `root`, by name.
function peaks(root) {
  const out = {};
  const walk = (pid) => {
    for (const child of children(pid)) {
      try {
        const status = readFileSync(`/proc/${child}/status`, 'utf8');
        const name = /Name:\s+(\S+)/.exec(status)[1];
        const peak = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
        out[name] = Math.max(out[name] ?? 0, Math.round(peak));
      } catch {
        // gone
      }
      walk(child);
    }
  };
  walk(root);
  return out;
}

await scenario('large documents', async ({ folder, startApp }) => {
  console.log('size MiB | open → shown (s) | peak MiB by process');
  for (const mib of SIZES_MIB) {
    const file = path.join(folder, `large-${mib}.md`);
    writeDocument(file, mib * MIB);
    const app = await startApp();
    let start = 0;
    await app.openThroughDialog(file, { beforeAccept: () => { start = performance.now(); } });
    let seconds;
    try {
      await app.waitForView('the document shown', (v) => v.fileLabel === file, { limitMs: LIMIT_MS, everyMs: 500 });
      seconds = ((performance.now() - start) / 1000).toFixed(1);
    } catch {
      seconds = `not shown within ${LIMIT_MS / 1000}`;
    }
    console.log(`${mib} | ${seconds} | ${JSON.stringify(peaks(app.driver.pid))}`);
    await app.quit();
  }
}, { limitMs: (2 * LIMIT_MS + 120_000) * SIZES_MIB.length });
