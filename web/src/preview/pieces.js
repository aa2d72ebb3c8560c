// Preview stage: parsing a long text a piece at a time.
//
// markdown-it's tokens take many times the text they come from: 10 MB of
// notes kept 361 MiB of tokens in V8, and a 10 MB render held over a
// gigabyte more in WebKit's worker. A long text is parsed a piece at a time
// instead, each piece's tokens let go once its blocks are rendered.
//
// A piece ends where the whole text's parse starts a top-level block after a
// blank line: every block before it has ended there, decided by the lines up
// to that one, whatever follows, so the pieces' blocks, joined, are the
// whole text's blocks. To find such a place, a scan of the lines (blank,
// fence, what a line starts with) picks a candidate: a heading, or a line of
// text from its first column. The piece's parse runs on through the
// candidate line and confirms it when a top-level block starts there. A
// fence inside a list or a quote can mislead the scan: where the parse does
// not confirm a candidate, the rest of the text is parsed as one piece.
//
// Links may use a definition further down. When the text may hold one
// ("]:"), a first pass parses the pieces' blocks alone (about half of a
// parse) and collects the definitions before the pieces are parsed whole.
import { blockStarts, blocksOfTokens, parseIntoBlocks } from './markdown.js';

// About 2,300 blocks of notes; tokens of some tens of megabytes at most.
export const PIECE_CHARS = 256 * 1024;

// Yields the blocks of `text` as parseIntoBlocks gives them, a piece at a
// time, with lines counted in the whole text. A text of less than two
// pieces is parsed whole.
export function* blocksInPieces(renderer, text, pieceChars = PIECE_CHARS) {
  if (text.length < 2 * pieceChars) {
    yield parseIntoBlocks(renderer, text);
    return;
  }
  // As markdown-it's first step does, so that lines here are its lines.
  if (text.includes('\r') || text.includes('\0')) text = text.replace(/\r\n?/g, '\n').replace(/\0/g, '\uFFFD');
  const env = {};
  if (text.includes(']:')) {
    const blocksAlone = (part) => {
      const tokens = [];
      renderer.block.parse(part, renderer, env, tokens);
      return tokens;
    };
    for (const piece of pieces(text, pieceChars, blocksAlone)) void piece;
  }
  for (const piece of pieces(text, pieceChars, (part) => renderer.parse(part, env))) {
    yield blocksOfTokens(renderer, piece.tokens, env, piece.line);
  }
}

// The pieces of `text` as `parse` gives their tokens, each with the line it
// starts on.
function* pieces(text, pieceChars, parse) {
  let from = 0;
  let line = 0;
  while (from < text.length) {
    const candidate = nextCandidate(text, from, from + pieceChars);
    if (candidate === null) break;
    const lineEnd = text.indexOf('\n', candidate.at);
    const tokens = parse(text.slice(from, lineEnd < 0 ? text.length : lineEnd));
    const last = blockStarts(tokens).at(-1);
    if (last === undefined || tokens[last].map?.[0] !== candidate.lines) break;
    // The candidate line begins the next piece.
    tokens.length = last;
    yield { tokens, line };
    from = candidate.at;
    line += candidate.lines;
  }
  if (from < text.length) yield { tokens: parse(text.slice(from)), line };
}

// The first line at or after `least` that may start a top-level block after
// a blank line, outside a fence, from `from`, the start of a line outside
// any fence: { at, lines } with the lines before it from `from`; null when
// there is none.
function nextCandidate(text, from, least) {
  let fence = null;
  let blankBefore = false;
  let lines = 0;
  for (let at = from; at < text.length; lines += 1) {
    let end = text.indexOf('\n', at);
    if (end < 0) end = text.length;
    const start = contentStart(text, at, end);
    const first = text.charCodeAt(start.at);
    if (fence) {
      if (first === fence.marker && closesFence(text, start, end, fence)) fence = null;
    } else if (at >= least && blankBefore && start.at === at && startsBlock(text, at, end, first)) {
      return { at, lines };
    } else if (first === BACKTICK || first === TILDE) {
      fence = opensFence(text, start, end);
    }
    blankBefore = start.at === end;
    at = end + 1;
  }
  return null;
}

const HASH = 0x23;
const BACKTICK = 0x60;
const TILDE = 0x7e;
const SPACE = 0x20;
const TAB = 0x09;

// Where a line's text starts past spaces and tabs, and its column.
function contentStart(text, at, end) {
  let column = 0;
  let i = at;
  for (; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code === SPACE) column += 1;
    else if (code === TAB) column += 4 - (column % 4);
    else break;
  }
  return { at: i, column };
}

// A heading, or text from a letter or any character past ASCII (CJK text,
// an indent of U+3000): no marker of a list, quote, fence or rule starts so.
function startsBlock(text, at, end, first) {
  if (first === HASH) return isHeading(text, at, end);
  return (first >= 0x41 && first <= 0x5a) || (first >= 0x61 && first <= 0x7a) || first >= 0x80;
}

function isHeading(text, at, end) {
  let i = at;
  while (i < end && text.charCodeAt(i) === HASH) i += 1;
  const level = i - at;
  const after = text.charCodeAt(i);
  return level <= 6 && (i === end || after === SPACE || after === TAB);
}

function markerRun(text, at, end, marker) {
  let i = at;
  while (i < end && text.charCodeAt(i) === marker) i += 1;
  return i - at;
}

function opensFence(text, start, end) {
  if (start.column >= 4) return null;
  const marker = text.charCodeAt(start.at);
  const length = markerRun(text, start.at, end, marker);
  if (length < 3) return null;
  if (marker === BACKTICK && text.slice(start.at + length, end).includes('`')) return null;
  return { marker, length };
}

function closesFence(text, start, end, fence) {
  if (start.column >= 4) return false;
  const length = markerRun(text, start.at, end, fence.marker);
  return length >= fence.length && contentStart(text, start.at + length, end).at === end;
}
