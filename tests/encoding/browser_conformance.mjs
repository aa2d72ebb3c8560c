// Compares our WHATWG decoders with Chromium's TextDecoder, vector by vector:
// the decoded text, and whether an error occurred (learned in the browser
// from a second, fatal decoder).
//
//   node browser_conformance.mjs <vector_decoder executable>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const runner = process.argv[2];
if (!runner) {
  console.error('usage: browser_conformance.mjs <vector_decoder>');
  process.exit(2);
}
const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const singleByte = [
  'IBM866', 'ISO-8859-2', 'ISO-8859-3', 'ISO-8859-4', 'ISO-8859-5', 'ISO-8859-6', 'ISO-8859-7',
  'ISO-8859-8', 'ISO-8859-8-I', 'ISO-8859-10', 'ISO-8859-13', 'ISO-8859-14', 'ISO-8859-15',
  'ISO-8859-16', 'KOI8-R', 'KOI8-U', 'macintosh', 'windows-874', 'windows-1250', 'windows-1251',
  'windows-1252', 'windows-1253', 'windows-1254', 'windows-1255', 'windows-1256', 'windows-1257',
  'windows-1258', 'x-mac-cyrillic',
];
const doubleByte = ['GBK', 'gb18030', 'Big5', 'EUC-JP', 'Shift_JIS', 'EUC-KR'];

// Seeded, so a failure can be reproduced.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const interesting = [
  0x00, 0x0e, 0x0f, 0x1b, 0x24, 0x28, 0x30, 0x35, 0x39, 0x40, 0x41, 0x42, 0x49, 0x4a, 0x5c, 0x7e,
  0x7f, 0x80, 0x81, 0x84, 0x8e, 0x8f, 0x90, 0x9f, 0xa0, 0xa1, 0xb0, 0xc0, 0xc2, 0xd8, 0xdc, 0xdf,
  0xe0, 0xe3, 0xed, 0xef, 0xf0, 0xf4, 0xfc, 0xfd, 0xfe, 0xff,
];

const hex = (bytes) => Buffer.from(bytes).toString('hex');
const vectors = [];  // [label, hex]
const add = (label, bytes) => vectors.push([label, hex(bytes)]);

for (const label of singleByte) {
  for (let b = 0; b < 256; b++) add(label, [b]);
  add(label, [...Array(256).keys()]);
}
for (const label of doubleByte) {
  for (let lead = 0x80; lead < 0x100; lead++) {
    add(label, [lead]);
    for (let trail = 0; trail < 0x100; trail++) add(label, [lead, trail]);
  }
}
// Every four-byte gb18030 pointer, one vector per first two bytes.
for (let b1 = 0x81; b1 <= 0xfe; b1++) {
  for (let b2 = 0x30; b2 <= 0x39; b2++) {
    const bytes = [];
    for (let b3 = 0x81; b3 <= 0xfe; b3++) for (let b4 = 0x30; b4 <= 0x39; b4++) bytes.push(b1, b2, b3, b4);
    add('gb18030', bytes);
  }
}
for (const tail of [[0x41], [0x81], [0x81, 0x41], [0x81, 0x30], [0xff, 0x30]]) {
  for (let b1 = 0x81; b1 <= 0xfe; b1 += 5) add('gb18030', [b1, 0x35, ...tail]);
}
// EUC-JP's three-byte JIS X 0212 form.
for (let second = 0x80; second < 0x100; second++) {
  for (let third = 0; third < 0x100; third++) {
    if (second >= 0xa1 || third % 16 === 1) add('EUC-JP', [0x8f, second, third]);
  }
}
// ISO-2022-JP: every byte in every state, every pair after ESC and in the
// double-byte state, and cut-off escapes.
const escapes = [[], [0x1b, 0x28, 0x42], [0x1b, 0x28, 0x4a], [0x1b, 0x28, 0x49], [0x1b, 0x24, 0x40], [0x1b, 0x24, 0x42]];
for (const escape of escapes) {
  for (let b = 0; b < 256; b++) {
    add('ISO-2022-JP', [...escape, b]);
    add('ISO-2022-JP', [...escape, b, 0x41]);
    add('ISO-2022-JP', [0x41, ...escape, b]);
    add('ISO-2022-JP', [...escape, ...escape, b]);
    add('ISO-2022-JP', [...escape, b, ...escape]);
  }
}
for (let x = 0; x < 256; x++) {
  for (let y = 0; y < 256; y++) {
    const jisLead = x >= 0x21 && x <= 0x7e;
    if (jisLead || y % 16 === 1 || y === 0x1b) add('ISO-2022-JP', [0x1b, 0x24, 0x42, x, y]);
    if (x === 0x24 || x === 0x28 || x % 32 === 0) add('ISO-2022-JP', [0x1b, x, y]);
  }
}
// UTF-8: every two-byte string and three-byte ones around the boundaries.
for (let a = 0; a < 256; a++) {
  for (let b = 0; b < 256; b++) {
    add('UTF-8', [a, b]);
    if (a >= 0xc0) for (const c of [0x41, 0xbf]) add('UTF-8', [a, b, c]);
  }
}
for (const a of [0xf0, 0xf1, 0xf4, 0xf5]) {
  for (const b of [0x80, 0x8f, 0x90, 0xbf]) for (const c of [0x80, 0xbf, 0x41]) for (const d of [0x80, 0xbf, 0x41]) add('UTF-8', [a, b, c, d]);
}
// UTF-16: surrogates in every arrangement of up to three units, plus a byte.
const units = [0x0041, 0x00e9, 0x4f60, 0xd800, 0xd83d, 0xdbff, 0xdc00, 0xde00, 0xdfff, 0xfeff, 0xfffe, 0xffff];
for (const label of ['UTF-16LE', 'UTF-16BE']) {
  const unitBytes = (u) => (label === 'UTF-16LE' ? [u & 0xff, u >> 8] : [u >> 8, u & 0xff]);
  for (const u1 of units) {
    add(label, unitBytes(u1));
    add(label, [...unitBytes(u1), 0x41]);
    for (const u2 of units) {
      add(label, [...unitBytes(u1), ...unitBytes(u2)]);
      add(label, [...unitBytes(u1), ...unitBytes(u2), 0x00]);
      for (const u3 of units) add(label, [...unitBytes(u1), ...unitBytes(u2), ...unitBytes(u3)]);
    }
  }
}
// Seeded random strings for every encoding.
const next = random(20240601);
for (const label of [...singleByte, ...doubleByte, 'ISO-2022-JP', 'UTF-8', 'UTF-16LE', 'UTF-16BE']) {
  for (let k = 0; k < 3000; k++) {
    const length = Math.floor(next() * 40);
    const bytes = [];
    for (let j = 0; j < length; j++) {
      bytes.push(next() < 0.5 ? Math.floor(next() * 256) : interesting[Math.floor(next() * interesting.length)]);
    }
    add(label, bytes);
  }
  // A long one, so the native side crosses its block boundaries.
  const long = [];
  for (let j = 0; j < 200000; j++) long.push(next() < 0.3 ? 0x41 : Math.floor(next() * 256));
  add(label, long);
}

// For a quicker look at one encoding while working on it.
if (process.env.QUILLMERE_CONFORMANCE_ONLY) {
  const only = process.env.QUILLMERE_CONFORMANCE_ONLY;
  vectors.splice(0, vectors.length, ...vectors.filter(([label]) => label === only));
}

// Where Chromium departs from the standard's algorithms, checked against the
// standard's text and a second implementation of it; such vectors are counted
// and left out of the comparison, so the rest must match exactly.
const chromiumDeviations = {
  // EUC-JP: after 8F, a JIS X 0212 lead and a bad trail byte, Chromium keeps
  // reading the following pairs as JIS X 0212; the standard goes back to
  // JIS X 0208.
  'EUC-JP': (v) => {
    for (let i = 0; i + 3 < v.length; i++) {
      if (v[i] === 0x8f && v[i + 1] >= 0xa1 && v[i + 1] <= 0xfe && !(v[i + 2] >= 0xa1 && v[i + 2] <= 0xfe)) return true;
    }
    return false;
  },
  // Big5: for the four pointers that stand for two code points (a letter and
  // a combining mark), Chromium's text is wrong though it reports no error.
  'Big5': (v) => {
    for (let i = 0; i + 1 < v.length; i++) {
      if (v[i] === 0x88 && [0x62, 0x64, 0xa3, 0xa5].includes(v[i + 1])) return true;
    }
    return false;
  },
  // ISO-2022-JP: when an escape sequence fails on the end of input, on 0x0E,
  // 0x0F or a byte above 0x7F, Chromium drops that byte and emits the
  // escape's second byte as ASCII; the standard reads both again in the
  // current state.
  'ISO-2022-JP': (v) => {
    for (let i = 0; i + 1 < v.length; i++) {
      if (v[i] !== 0x1b || (v[i + 1] !== 0x24 && v[i + 1] !== 0x28)) continue;
      if (i + 2 === v.length) return true;
      const b = v[i + 2];
      if (b >= 0x80 || b === 0x0e || b === 0x0f) return true;
    }
    return false;
  },
};
const skipped = vectors.map(([label, h]) => {
  const deviates = chromiumDeviations[label];
  return deviates ? deviates(Buffer.from(h, 'hex')) : false;
});
const skippedCount = {};
vectors.forEach(([label], k) => {
  if (skipped[k]) skippedCount[label] = (skippedCount[label] ?? 0) + 1;
});

// Native side: one process for all vectors.
const native = spawnSync(runner, {
  input: vectors.map(([label, h]) => `${label} ${h}\n`).join(''),
  maxBuffer: 1 << 30,
  encoding: 'utf8',
});
if (native.status !== 0) {
  console.error(`vector_decoder failed: ${native.status} ${native.stderr}`);
  process.exit(1);
}
const nativeLines = native.stdout.split('\n');
const started = Date.now();
const elapsed = () => `${((Date.now() - started) / 1000).toFixed(1)} s`;
console.log(`${vectors.length} vectors decoded natively`);

// Browser side.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-conformance-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ],
});
let differences = 0;
try {
  const page = context.pages()[0] ?? (await context.newPage());
  const batchSize = 20000;
  for (let start = 0; start < vectors.length; start += batchSize) {
    const batch = vectors.slice(start, start + batchSize);
    const results = await page.evaluate((items) => {
      // Exceptions are the slow part; their stacks are not needed.
      Error.stackTraceLimit = 0;
      // Fresh decoders for every vector: Chromium's decoders (ISO-2022-JP,
      // Big5, UTF-16 at least) carry state from one decode() call to the next.
      const decoderFor = (label, fatal) => new TextDecoder(label, { ignoreBOM: true, fatal });
      const out = [];
      for (const [label, h] of items) {
        const bytes = new Uint8Array(h.length / 2);
        for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(h.substr(i * 2, 2), 16);
        const text = decoderFor(label, false).decode(bytes);
        // An error always leaves a U+FFFD behind; only then ask the fatal decoder.
        let replaced = false;
        if (text.includes('\uFFFD')) {
          try {
            decoderFor(label, true).decode(bytes);
          } catch {
            replaced = true;
          }
        }
        out.push([text, replaced]);
      }
      return out;
    }, batch);
    if (process.env.QUILLMERE_CONFORMANCE_VERBOSE) console.log(`batch at ${start}: ${elapsed()}`);
    results.forEach(([text, replaced], k) => {
      const index = start + k;
      if (skipped[index]) return;
      const expected = `${Buffer.from(text, 'utf8').toString('hex')} ${replaced ? 1 : 0}`;
      if (nativeLines[index] !== expected) {
        differences++;
        if (differences <= (process.env.QUILLMERE_CONFORMANCE_VERBOSE ? 100000 : 20)) {
          const [label, h] = vectors[index];
          const ours = nativeLines[index] ?? '';
          let at = 0;
          while (at < expected.length && expected[at] === ours[at]) at++;
          at = Math.max(0, at - (at % 2) - 40);
          const shown = (s, from) => (s.length > 200 ? `...${s.slice(from, from + 120)}...` : s);
          console.error(`${label} ${shown(h, 0)}\n  browser: ${shown(expected, at)}\n  ours:    ${shown(ours, at)}`);
        }
      }
    });
  }
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${vectors.length} vectors, ${differences} differences; left out for known Chromium deviations: ${JSON.stringify(skippedCount)}`);
process.exit(differences === 0 ? 0 : 1);
