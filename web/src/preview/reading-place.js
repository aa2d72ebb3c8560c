// Preview stage: keeping the reader's place across renders.
//
// The reader's place in the preview: which block is at the top of the view
// and where, kept across a new render of the same document.
import { groupedBlockAtTop, groupedBlockElement, groupedRenderShown } from './groups.js';
import { elements } from '../state.js';

let place = null;
let held = false;
// Whether the preview's first block is the document's first; not while it
// shows the reader's place alone, ahead of the whole render.
let startsAtTop = true;

export function previewStartsAtTop(value) {
  startsAtTop = value;
}

// Remembers the block at the top of the view. Nothing is remembered at the
// very top of the document, nor while the preview is hidden (its scroll
// position is gone).
export function rememberReadingPlace() {
  const preview = elements.preview;
  if (preview.hidden) return;
  place = null;
  if (preview.scrollTop === 0 && startsAtTop) return;
  place = groupedRenderShown() ? groupedBlockAtTop() : blockAtTop();
}

// The block at the top of a flat preview's view, { index, offset }: its
// index and how far its top lies from the view's top; or null.
export function blockAtTop() {
  const preview = elements.preview;
  const top = preview.getBoundingClientRect().top;
  const blocks = preview.children;
  // Blocks run down the page in order: the first one whose bottom is below
  // the top of the view is found by halving.
  let low = 0;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle].getBoundingClientRect().bottom > top) high = middle;
    else low = middle + 1;
  }
  return low < blocks.length ? { index: low, offset: blocks[low].getBoundingClientRect().top - top } : null;
}

// The preview's blocks were replaced by others that hold the remembered
// block at `place.index`: hold that place until the reader moves.
export function holdReadingPlaceAt(newPlace) {
  place = newPlace;
  held = true;
}

// The remembered place, or null.
export function rememberedReadingPlace() {
  return place;
}

// Another document: it starts at its top.
export function forgetReadingPlace() {
  place = null;
  held = false;
  elements.preview.scrollTop = 0;
}

// A new render starts: hold the remembered place until the reader moves.
// Gives the index of the block to keep in place, or null when nothing is
// remembered or that block is the document's first.
export function holdReadingPlace() {
  held = place !== null;
  return held && (place.index > 0 || !startsAtTop) ? place.index : null;
}

// Scrolls so the remembered block sits where it was. Called as a render
// places blocks and whenever a picture above it changes size.
export function restoreReadingPlace() {
  if (!place || !held) return;
  const preview = elements.preview;
  const blocks = preview.children;
  if (blocks.length === 0) return;
  const block = groupedRenderShown()
    ? groupedBlockElement(place.index)
    : blocks[Math.min(place.index, blocks.length - 1)];
  if (!block) return;
  const shift = block.getBoundingClientRect().top - preview.getBoundingClientRect().top - place.offset;
  if (Math.abs(shift) >= 1) preview.scrollTop += shift;
}

// Pictures that load above the held block move it; the reader's own
// scrolling or keys end the hold.
export function attachReadingPlaceHandlers() {
  const release = () => { held = false; };
  elements.preview.addEventListener('load', restoreReadingPlace, true);
  for (const type of ['wheel', 'mousedown', 'touchstart']) {
    elements.preview.addEventListener(type, release, { passive: true });
  }
  window.addEventListener('keydown', release, true);
}
