import { describe, expect, test } from 'vitest';
import { denseMarkdown } from '../../../samples/index.js';
import { Text } from '@codemirror/state';
import {
  SCREEN_PREFIX_CHARS, renderInBatches, screenBlocksAt, screenBlocksOfSnapshot,
} from '../../../src/preview/batches.js';
import { createMarkdownRenderer, parseIntoBlocks } from '../../../src/preview/markdown.js';

const renderer = createMarkdownRenderer();

// Documents whose blocks touch in the ways that matter for cutting the
// render apart: tight and loose lists (hidden paragraphs), nesting, fences
// with blank lines, tables, rules, and references defined far below use.
const MIXED = [
  '# Heading', 'Setext heading', '======', '',
  '- tight', '- list', '  > quoted in a tight list', '- end', '',
  '1. loose', '', '2. list', '', '   ```js', '   let x = 1;', '', '   x += 1;', '   ```', '',
  '> quote', '> - with a list', '>', '> and text', '',
  '***', '', '    indented code', '', '| a | b |', '|---|:-:|', '| 1 | 2 |', '',
  'See [the page][far] and ![pic][img].', '',
  '<div>html as text</div>', '',
  '"quotes" -- and (c)', 'lazy', 'continuation', '',
].join('\n');
const REFERENCES = '\n[far]: https://example.com/far\n[img]: img/a.png\n';

const documents = [
  ['empty', ''],
  ['one line', 'just text'],
  ['mixed blocks with references at the end', MIXED + REFERENCES],
  ['mixed, repeated past the screen prefix', (MIXED + '\n').repeat(400) + REFERENCES],
  ['dense 1 MB', denseMarkdown(1024 * 1024)],
  ['unclosed fence to the end', 'a\n\n```py\n' + 'x = 1\n\n'.repeat(5000)],
];

function joinedBatches(text, screen) {
  const shown = screen ? screenBlocksAt(text, 0, renderer).blocks : [];
  const messages = [];
  renderInBatches({ text, shown }, (message) => messages.push(message), renderer);
  const kept = shown.slice(0, messages[0].keep);
  expect(messages.at(-1).last).toBe(true);
  // A text parsed whole says how many blocks it has.
  expect(messages[0].counted).toBe(parseIntoBlocks(renderer, text).count);
  return { html: [...kept, ...messages.flatMap((m) => m.blocks)].join(''), screenBlocks: shown, kept };
}

describe('rendering by top-level blocks', () => {
  // Large documents take seconds on a busy machine: the limit is generous.
  test.each(documents)('%s: blocks and batches joined are the whole render', (row, text) => {
    const whole = renderer.render(text);
    const blocks = parseIntoBlocks(renderer, text);
    const parts = [];
    for (let i = 0; i < blocks.count; i += 1) parts.push(blocks.render(i, i + 1));
    expect(parts.join('') === whole, row).toBe(true);
    for (const screen of [true, false]) {
      expect(joinedBatches(text, screen).html === whole, `${row}, screen ${screen}`).toBe(true);
    }
  }, 300_000);

  test('a screen block that a later reference changes is replaced', () => {
    const text = 'Read [the notes][n].\n\n' + 'filler paragraph\n\n'.repeat(SCREEN_PREFIX_CHARS / 10) + '[n]: https://example.com/n\n';
    const { html, screenBlocks, kept } = joinedBatches(text, true);
    expect(screenBlocks[0]).toBe('<p>Read [the notes][n].</p>\n');
    expect(kept).toEqual([]);
    expect(html === renderer.render(text)).toBe(true);
    expect(html.startsWith('<p>Read <a href="https://example.com/n">the notes</a>.</p>')).toBe(true);
  });

  test('the screen holds no block the prefix may have cut', () => {
    const text = 'top\n\n```\n' + 'code line\n'.repeat(SCREEN_PREFIX_CHARS) + '```\n';
    const { screenBlocks, kept } = joinedBatches(text, true);
    expect(screenBlocks).toEqual(['<p>top</p>\n']);
    expect(kept).toEqual(screenBlocks);
  });
});

describe('blocks and their source lines', () => {
  const text = (MIXED + '\n').repeat(400);
  const sourceLines = text.split('\n');

  test('each block of the whole render starts on its line', () => {
    const whole = parseIntoBlocks(renderer, text);
    const messages = [];
    renderInBatches({ text, placeLine: 5000 }, (message) => messages.push(message), renderer);
    const lines = messages.flatMap((message) => message.lines);
    expect(lines).toEqual(whole.lines);
    expect(lines.length).toBe(whole.count);
    // Lines only grow, and each block's line holds the start of its markup.
    expect(lines.every((line, i) => i === 0 || line > lines[i - 1])).toBe(true);
    expect(sourceLines[lines[0]]).toBe('# Heading');
    // The block asked about is the first to start on or after the line.
    const place = messages[0].place;
    expect(lines[place]).toBeGreaterThanOrEqual(5000);
    expect(lines[place - 1]).toBeLessThan(5000);
    expect(messages.slice(1).every((message) => message.place === undefined)).toBe(true);
  });

  test.each([
    ['a line where a block starts', 'a section start'],
    ['the last screen of the text', 'near the end'],
  ])('a screen from %s is the whole render\'s blocks from there', (row, where) => {
    const whole = parseIntoBlocks(renderer, text);
    const index = where === 'near the end' ? whole.count - 5 : 1234;
    const line = whole.lines[index];
    const from = sourceLines.slice(0, line).join('\n').length + (line > 0 ? 1 : 0);
    const screen = screenBlocksAt(text, from, renderer);
    expect(screen.blocks.length).toBeGreaterThan(0);
    // Without references in the text, a block reads the same alone.
    for (let i = 0; i < screen.blocks.length; i += 1) {
      expect(screen.blocks[i], `${row}: block ${i}`).toBe(whole.render(index + i, index + i + 1));
      expect(screen.lines[i] + line).toBe(whole.lines[index + i]);
    }
    // The same from the editor's snapshot, without the whole text.
    expect(screenBlocksOfSnapshot(Text.of(sourceLines), from, renderer)).toEqual(screen);
    if (where === 'near the end') expect(screen.blocks.length).toBe(5);
    // A screen's worth, not the rest of the text.
    else expect(screen.blocks.length).toBeLessThan(whole.count - index);
  });
});
