// Preview stage: pacing a render into a first screen and batches.
//
// One text's render in the order the page places it: a quick first screen
// from a prefix, then the whole text's blocks in batches.
//
// The page renders the screen itself (`screenBlocks`) and shows it while the
// whole text is parsed; `renderInBatches` then posts the rest:
// post({ keep, total, blocks, last }) — the whole render in batches; the
//   first says how many screen blocks stand as they are (`keep`) and how many
//   blocks the whole render has (`total`), and starts right after the kept
//   ones. The kept screen blocks and all batches, joined, are exactly the
//   whole text's render.
import { markdownRenderer, parseIntoBlocks } from './markdown.js';

// Enough text for more than a screenful.
export const SCREEN_PREFIX_CHARS = 16 * 1024;
// The page places a batch as one piece of markup. The first is small so the
// top appears at once; later ones are larger so the page handles fewer
// messages, yet small enough to fit a frame.
const FIRST_BATCH_CHARS = 16 * 1024;
const BATCH_CHARS = 32 * 1024;

// The top of a long text, rendered from a prefix, block by block. The
// prefix's last block may be cut short, so it is never among them; a short
// text has no screen of its own.
export function screenBlocks(text, renderer = markdownRenderer) {
  if (text.length <= SCREEN_PREFIX_CHARS) return [];
  const prefix = parseIntoBlocks(renderer, text.slice(0, SCREEN_PREFIX_CHARS));
  const blocks = [];
  for (let i = 0; i + 1 < prefix.count; i += 1) blocks.push(prefix.render(i, i + 1));
  return blocks;
}

// `shown`: the screen blocks already on the page, if any.
export function renderInBatches({ text, shown = [] }, post, renderer = markdownRenderer) {
  const whole = parseIntoBlocks(renderer, text);
  // A reference defined further down can change a block of the prefix: keep
  // only the leading screen blocks that the whole render confirms.
  let keep = 0;
  while (keep < shown.length && keep < whole.count && whole.render(keep, keep + 1) === shown[keep]) keep += 1;

  let batch = [];
  let size = 0;
  let limit = FIRST_BATCH_CHARS;
  let first = true;
  for (let i = keep; i < whole.count; i += 1) {
    const html = whole.render(i, i + 1);
    batch.push(html);
    size += html.length;
    if (size >= limit && i + 1 < whole.count) {
      post({ keep: first ? keep : undefined, total: first ? whole.count : undefined, blocks: batch, last: false });
      first = false;
      batch = [];
      size = 0;
      limit = BATCH_CHARS;
    }
  }
  post({ keep: first ? keep : undefined, total: first ? whole.count : undefined, blocks: batch, last: true });
}
