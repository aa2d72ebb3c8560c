import { describe, expect, test } from 'vitest';
import { Text } from '@codemirror/state';
import { lineInEditedText } from '../../../src/preview/edited-place.js';

const lines = Array.from({ length: 2000 }, (_, i) => `line ${i}`);
const before = Text.of(lines);
const at = (line) => before.line(line + 1).from;
const edit = (from, to, insert) => before.replace(from, to, Text.of(insert.split('\n')));

describe('the reader\'s line in the edited text', () => {
  test.each([
    ['an edit below the line leaves it', edit(at(1500), at(1500), 'typed'), 1000, 1000],
    ['a letter typed above leaves its number', edit(at(10) + 2, at(10) + 2, 'x'), 1000, 1000],
    ['lines added above move it down', edit(at(10), at(10), 'one\ntwo\nthree\n'), 1000, 1003],
    ['lines taken above move it up', edit(at(10), at(15), ''), 1000, 995],
    ['an edit at the line\'s very start keeps the line', edit(at(1000), at(1000), 'x'), 1000, 1000],
    ['an edit running through the line keeps the number', edit(at(999), at(1001), 'a\nb\nc\nd'), 1000, 1000],
    ['a line past the end of the new text: its last line', edit(at(100), before.length, ''), 1500, 100],
    ['the first line', edit(at(5), at(5), '\n\n'), 0, 0],
  ])('%s', (row, after, line, expected) => {
    expect(lineInEditedText(before, after, line)).toBe(expected);
  });

  test('a line the last text did not have: the nearest of the new text', () => {
    expect(lineInEditedText(before, before, 5000)).toBe(1999);
  });
});
