// Preview stage: pacing a render into a first screen and batches.
//
// One text's render in the order the page places it: a quick first screen
// from a prefix, then the whole text's blocks in batches.
//
// The page renders the screen itself (`screenBlocksAt`) and shows it while the
// whole text is parsed; `renderInBatches` then posts the rest:
// post({ keep, total, place, blocks, lines, last }) — the whole render in
//   batches; the first says how many screen blocks stand as they are
//   (`keep`), how many blocks the whole render has (`total`) and, when asked
//   about a line, which block is the first to start on or after it
//   (`place`), and starts right after the kept ones. The kept screen blocks
//   and all batches, joined, are exactly the whole text's render; `lines`
//   gives the source line each block of a batch starts on.
//
// After an edit, the reader's place is shown first in the same way: the
// page renders the blocks from the reader's line, and
// the whole render replaces them once it reaches that line.
import { markdownRenderer, parseIntoBlocks } from './markdown.js';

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
// line whose block the page wants to know, or undefined.
export function renderInBatches({ text, shown = [], placeLine }, post, renderer = markdownRenderer) {
  const whole = parseIntoBlocks(renderer, text);
  // A reference defined further down can change a block of the prefix: keep
  // only the leading screen blocks that the whole render confirms.
  let keep = 0;
  while (keep < shown.length && keep < whole.count && whole.render(keep, keep + 1) === shown[keep]) keep += 1;
  let place;
  if (placeLine !== undefined && placeLine !== null) {
    place = firstBlockFrom(whole.lines, placeLine);
  }

  let batch = [];
  let lines = [];
  let size = 0;
  let limit = FIRST_BATCH_CHARS;
  let first = true;
  const postBatch = (last) => {
    post({
      keep: first ? keep : undefined, total: first ? whole.count : undefined, place: first ? place : undefined,
      blocks: batch, lines, last,
    });
    first = false;
    batch = [];
    lines = [];
    size = 0;
    limit = BATCH_CHARS;
  };
  for (let i = keep; i < whole.count; i += 1) {
    const html = whole.render(i, i + 1);
    batch.push(html);
    lines.push(whole.lines[i]);
    size += html.length;
    if (size >= limit && i + 1 < whole.count) postBatch(false);
  }
  postBatch(true);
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
