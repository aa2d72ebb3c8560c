// Preview stage: pacing a render into a first screen and batches.
//
// One text's render in the order the page places it: a quick first screen
// from a prefix, then the whole text's blocks in batches.
//
// The page renders the screen itself (`screenBlocksAt`) and shows it while the
// whole text is parsed; `renderInBatches` then posts the rest:
// post({ keep, counted, place, blocks, lines, last }) — the whole render in
//   batches; the first says how many screen blocks stand as they are
//   (`keep`), how many blocks the render has at least (`counted`: all of
//   them, or, for a long text parsed in pieces, more than the page asked
//   about) and, when asked about a line, which block is the first to start
//   on or after it (`place`), and starts right after the kept ones. The
//   kept screen blocks and all batches, joined, are exactly the whole
//   text's render; `lines` gives the source line each block of a batch
//   starts on.
//
// After an edit, the reader's place is shown first in the same way: the
// page renders the blocks from the reader's line, and
// the whole render replaces them once it reaches that line.
import { markdownRenderer, parseIntoBlocks } from './markdown.js';
import { PIECE_CHARS, blocksInPieces } from './pieces.js';

// Enough text for more than a screenful.
export const SCREEN_PREFIX_CHARS = 16 * 1024;
// The page places a batch as one piece of markup. The first is small so the
// top appears at once; later ones are larger so the page handles fewer
// messages, yet small enough to fit a frame.
const FIRST_BATCH_CHARS = 16 * 1024;
const BATCH_CHARS = 32 * 1024;

// A screen of a long text from `from`, the start of a line (0 for its top),
// on: its blocks, the line each starts on, counted from `from`'s line, and
// the length of text they were parsed from. The part's last block may be
// cut short, so it is left out, unless the part runs to the end of the
// text. Seen without the rest of the text, a block can render otherwise
// than in the whole text (a reference defined elsewhere).
export function screenBlocksAt(text, from, renderer = markdownRenderer) {
  const end = from + SCREEN_PREFIX_CHARS;
  const part = parseIntoBlocks(renderer, text.slice(from, end));
  const count = end >= text.length ? part.count : part.count - 1;
  const blocks = [];
  for (let i = 0; i < count; i += 1) blocks.push(part.render(i, i + 1));
  return { blocks, lines: part.lines.slice(0, Math.max(0, count)), chars: Math.min(end, text.length) - from };
}

// The same from a text held in pieces, such as the editor's snapshot
// (anything with `length` and `sliceString`), without making it whole.
export function screenBlocksOfSnapshot(snapshot, from, renderer = markdownRenderer) {
  // One character past the screen's part says whether the text goes on.
  return screenBlocksAt(snapshot.sliceString(from, from + SCREEN_PREFIX_CHARS + 1), 0, renderer);
}

// `shown`: the screen blocks already on the page, if any. `placeLine`: a
// line whose block the page wants to know, or undefined. `countTo`: the page
// wants to know whether the render has more blocks than this.
export function renderInBatches(
  { text, shown = [], placeLine, countTo = Infinity }, post, renderer = markdownRenderer, pieceChars = PIECE_CHARS,
) {
  const asked = placeLine !== undefined && placeLine !== null;
  // Blocks wait here until the first batch can say all it says.
  const heldHtml = [];
  const heldLines = [];
  let batches = null;
  const answered = () => heldHtml.length >= shown.length && heldHtml.length > countTo
    && (!asked || heldLines.at(-1) >= placeLine);
  for (const piece of blocksInPieces(renderer, text, pieceChars)) {
    for (let i = 0; i < piece.count; i += 1) {
      const html = piece.render(i, i + 1);
      if (batches) {
        batches.add(html, piece.lines[i]);
      } else {
        heldHtml.push(html);
        heldLines.push(piece.lines[i]);
      }
    }
    if (!batches && answered()) batches = startBatches(heldHtml, heldLines, shown, asked ? placeLine : undefined, post);
  }
  batches ??= startBatches(heldHtml, heldLines, shown, asked ? placeLine : undefined, post);
  batches.finish();
}

// Batches from the first blocks of the render on; the first batch says which
// screen blocks the render confirms and, of the blocks so far, how many
// there are and which one holds `placeLine`.
function startBatches(html, lines, shown, placeLine, post) {
  // A reference defined further down can change a block of the prefix: keep
  // only the leading screen blocks that the whole render confirms.
  let keep = 0;
  while (keep < shown.length && keep < html.length && html[keep] === shown[keep]) keep += 1;
  let first = {
    keep, counted: html.length, place: placeLine === undefined ? undefined : firstBlockFrom(lines, placeLine),
  };
  let batch = [];
  let batchLines = [];
  let size = 0;
  let limit = FIRST_BATCH_CHARS;
  const postBatch = (last) => {
    post({ ...first, blocks: batch, lines: batchLines, last });
    first = {};
    batch = [];
    batchLines = [];
    size = 0;
    limit = BATCH_CHARS;
  };
  const add = (block, line) => {
    if (size >= limit) postBatch(false);
    batch.push(block);
    batchLines.push(line);
    size += block.length;
  };
  for (let i = keep; i < html.length; i += 1) add(html[i], lines[i]);
  return { add, finish: () => postBatch(true) };
}

// The first block that starts on or after `line`; the last block when none
// does. Blocks start in line order.
function firstBlockFrom(lines, line) {
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (lines[middle] >= line) high = middle;
    else low = middle + 1;
  }
  return Math.min(low, Math.max(0, lines.length - 1));
}
