import { describe, expect, test } from 'vitest';
import { markdownNotes, technicalDocument } from '../../../samples/index.js';
import { renderInBatches } from '../../../src/preview/batches.js';
import { createMarkdownRenderer, parseIntoBlocks } from '../../../src/preview/markdown.js';
import { blocksInPieces } from '../../../src/preview/pieces.js';

const renderer = createMarkdownRenderer();
const SMALL_PIECE = 200;

const section = (n) => [
  `## Section ${n}`, '', 'Text with *emphasis* and [a link][far] and "quotes".', '',
  '- tight', '- list', '', '1. loose', '', '2. list', '', '> quoted', 'lazy line', '',
  'Setext', '------', '', '| a | b |', '|---|---|', '| 1 | 2 |', '',
].join('\n');
const sections = (count, between = () => '') => Array.from({ length: count }, (_, n) => section(n) + '\n' + between(n)).join('\n');

// Texts whose lines look like places to cut but are not, or are only in
// part: each must come out as markdown-it's render of the whole.
const documents = [
  ['sections, a link defined at the very end', sections(40) + '\n[far]: https://example.com/far\n'],
  ['headings inside fences of backticks and tildes', sections(30, (n) => (n % 2
    ? '```py\nx = 1\n\n# not a heading\n\n# nor this\n```\n'
    : '~~~~\n```\n\n# inside tildes\n~~~\n\n# still inside\n~~~~\n'))],
  ['a backtick line with a backtick after it opens no fence', sections(20, () => '```a`b\n\n# a heading\n\n')],
  ['a fence in a list item misleads the scan', sections(20, (n) => (n === 3
    ? '- item\n\n  ```\n  code\n\n# heading ends the list\n\n```\n\n# inside a top-level fence\n\n```\n'
    : ''))],
  ['indented and tabbed headings and fences', sections(20, () => '   ```\n\n# in an indented fence\n   ```\n\n\t```\n\n    # code, not a heading\n\n')],
  ['a fence left open to the end', sections(20) + '\n```\n\n# inside\n' + sections(5)],
  ['lists and quotes run up to headings', sections(20, () => '- a\n\n  b\n\n> q\n>\n\n#\n\n###### six\n\n####### seven\n\n#no space\n\n')],
  ['paragraphs, lists and tables without a heading', Array.from({ length: 60 }, (_, n) => [
    `Paragraph ${n} with [a link][far]`, 'and a second line.', '', '- item', '', '  more of the item', '',
    'Text ends the list', '', '1. one', '2. two', '', 'a | b', '--|--', '1 | 2', '', 'Setext after a blank', '===', '',
    '> quote', '', '    indented code', '', 'é and 漢字 start lines too', '',
  ].join('\n')).join('\n') + '\n[far]: /far\n'],
  ['a novel: paragraphs indented with U+3000', Array.from({ length: 80 }, (_, n) => `　　第${n}段，“引号”和文字。\n`).join('\n')],
  ['Windows line ends and a NUL', sections(30).replaceAll('\n', '\r\n') + '\0 end\r\n'],
];

function joined(pieces) {
  const html = [];
  const lines = [];
  for (const piece of pieces) {
    for (let i = 0; i < piece.count; i += 1) html.push(piece.render(i, i + 1));
    lines.push(...piece.lines);
  }
  return { html: html.join(''), lines, pieces: pieces.length };
}

describe('parsing a long text in pieces', () => {
  test.each(documents)('%s: the pieces joined are the whole render, on the same lines', (row, text) => {
    const { html, lines, pieces } = joined([...blocksInPieces(renderer, text, SMALL_PIECE)]);
    expect(html === renderer.render(text), row).toBe(true);
    expect(lines).toEqual(parseIntoBlocks(renderer, text).lines);
    expect(pieces).toBeGreaterThan(1);
  });

  test.each([
    ['notes', markdownNotes(1024 * 1024)],
    ['technical document', technicalDocument(1024 * 1024)],
  ])('%s of 1 MB in pieces of the usual size', (row, text) => {
    const { html, lines, pieces } = joined([...blocksInPieces(renderer, text)]);
    expect(html === renderer.render(text), row).toBe(true);
    expect(lines).toEqual(parseIntoBlocks(renderer, text).lines);
    expect(pieces).toBeGreaterThan(2);
  }, 120_000);

  test('random mixes of lines that open, close and continue blocks come out whole', () => {
    const lines = ['# h', '#', '#x', 'para', 'Setext\n===', '---', '- a', '- b\n  more', '1. x', '> q', 'lazy', '```', '```js',
      '~~~', '  ```', '    code', '\tcode', 'a | b\n--|--', '[r]: /u', 'see [r]', '- ```\n  in a list', '漢字', '　　段', '', '', ''];
    let seed = 1;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let n = 0; n < 500; n += 1) {
      const text = Array.from({ length: 20 + Math.floor(random() * 80) }, () => lines[Math.floor(random() * lines.length)]).join('\n');
      const { html, lines: starts } = joined([...blocksInPieces(renderer, text, 20)]);
      expect(html === renderer.render(text), text).toBe(true);
      expect(starts).toEqual(parseIntoBlocks(renderer, text).lines);
    }
  });

  test('a text of less than two pieces is parsed whole', () => {
    expect([...blocksInPieces(renderer, sections(3), 10_000)].length).toBe(1);
  });
});

describe('batches of a render in pieces', () => {
  const text = sections(200);
  const whole = parseIntoBlocks(renderer, text);

  test('the first batch comes once the blocks asked about are parsed, not at the end', () => {
    const placeLine = whole.lines[1000];
    const messages = [];
    renderInBatches({ text, placeLine, countTo: 500 }, (message) => messages.push(message), renderer, SMALL_PIECE);
    const [first] = messages;
    expect(first.counted).toBeGreaterThan(1000);
    expect(first.counted).toBeLessThan(whole.count);
    expect(first.place).toBe(1000);
    expect(messages.flatMap((message) => message.lines)).toEqual(whole.lines);
    expect(messages.map((message) => message.blocks.join('')).join('') === renderer.render(text)).toBe(true);
    expect(messages.filter((message) => message.last)).toEqual([messages.at(-1)]);
  });

  test('unless asked less, the first batch says how many blocks the render has', () => {
    const messages = [];
    renderInBatches({ text }, (message) => messages.push(message), renderer, SMALL_PIECE);
    expect(messages[0].counted).toBe(whole.count);
  });
});
