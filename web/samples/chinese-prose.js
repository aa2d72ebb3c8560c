// Chinese prose for the benchmarks, made deterministically from the
// Simplified Chinese translation catalogues Debian installs: sentences cut
// from the translated messages, strung into long paragraphs as a novel's TXT
// file holds them (an indent of two ideographic spaces, a blank line after).

import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

const CATALOGUES = '/usr/share/locale/zh_CN/LC_MESSAGES';

// The translated strings of one .mo catalogue.
function translations(file) {
  const bytes = readFileSync(file);
  const little = bytes.readUInt32LE(0) === 0x950412de;
  const word = (at) => (little ? bytes.readUInt32LE(at) : bytes.readUInt32BE(at));
  const count = word(8);
  const table = word(16);
  const texts = [];
  for (let i = 0; i < count; i += 1) {
    const length = word(table + 8 * i);
    const offset = word(table + 8 * i + 4);
    texts.push(bytes.toString('utf8', offset, offset + length));
  }
  return texts;
}

// Runs of Han characters and the punctuation of prose, all within GBK.
const SENTENCE = /[\u4e00-\u9fa5，、；：“”]{6,}[。！？]?/g;

function sentences() {
  const found = new Set();
  for (const name of readdirSync(CATALOGUES).filter((n) => n.endsWith('.mo')).sort()) {
    for (const text of translations(path.join(CATALOGUES, name))) {
      for (const match of text.matchAll(SENTENCE)) found.add(match[0].replace(/[。！？]?$/, '。'));
    }
  }
  return [...found];
}

// A small fixed-seed generator, so every run writes the same novel.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// About `chars` characters of prose.
export function chineseNovel(chars) {
  const pool = sentences();
  if (pool.length < 100) throw new Error(`too few Chinese sentences in ${CATALOGUES}`);
  const next = random(20261216);
  const paragraphs = [];
  let size = 0;
  for (let chapter = 1; size < chars; chapter += 1) {
    paragraphs.push(`第${chapter}章`);
    for (let p = 0; p < 40 && size < chars; p += 1) {
      let paragraph = '\u3000\u3000';
      const length = 150 + Math.floor(next() * 600);
      while (paragraph.length < length) paragraph += pool[Math.floor(next() * pool.length)];
      paragraphs.push(paragraph);
      size += paragraph.length + 2;
    }
  }
  return paragraphs.join('\n\n') + '\n';
}
