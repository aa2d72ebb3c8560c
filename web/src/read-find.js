// Find in read mode: the same bar as the editor's, without replacing. It
// searches the text as rendered, block by block, from the preview's HTML
// (preview/view.js), so it finds text the preview has not placed; it marks the
// matches in the blocks that are placed, through the CSS Custom Highlight
// API, which leaves the preview's markup as the renderer wrote it.
import { createFindBar } from './find-bar.js';
import { INVALID_PATTERN, compileFind, countText, textOfBlockHtml } from './find-query.js';
import { placedPreviewBlock, previewBlockHtml, revealPreviewBlock } from './preview/view.js';
import { elements } from './state.js';
import { runInSlices } from './task-slices.js';

// Matches marked at once, nearest the current one first; a query that
// matches everywhere would otherwise make WebKit paint tens of thousands
// of ranges.
const MARKS_AT_MOST = 2000;
const MATCH_HIGHLIGHT = 'find-match';
const CURRENT_HIGHLIGHT = 'find-current';

let bar = null;
let shown = false;
let fields = null;
let matcher = null;
// The search of the current render's blocks: the blocks array it reads,
// how far it got, and the matches so far as parallel lists of block, start
// and end.
let scan = null;
let current = -1;
// The current match's block was not placed when it was to be shown.
let revealPending = false;
let stopScan = () => {};
let observer = null;
let refreshFrame = 0;
// While a render goes on, blocks may come in before the preview places
// any: the search looks for them at this interval.
const FOLLOW_RENDER_MS = 100;
let followTimer = 0;

const canMark = () => typeof CSS !== 'undefined' && 'highlights' in CSS && typeof Highlight === 'function';

function createBar() {
  const created = createFindBar({
    replacing: false,
    actions: {
      changed: (next) => search(next),
      next: () => step(1),
      previous: () => step(-1),
      close: () => closeReadFind(),
    },
  });
  created.dom.classList.add('read-find');
  return created;
}

// Opens the bar above the preview with the focus in its field; a selection
// within one line of the preview becomes the query.
export function openReadFind() {
  bar ??= createBar();
  const workspace = elements.preview.parentElement;
  if (!shown) {
    shown = true;
    workspace.insertBefore(bar.dom, elements.preview);
    workspace.classList.add('finding');
    // Escape closes the bar also when the focus has moved to the preview.
    window.addEventListener('keydown', closeOnEscape);
    observer ??= new MutationObserver(scheduleRefresh);
    observer.observe(elements.preview, { childList: true });
    // The preview may have changed since the bar was last open.
    search(bar.fields());
  }
  const selection = window.getSelection();
  const selected = selection.rangeCount > 0 && elements.preview.contains(selection.anchorNode) ? selection.toString() : '';
  bar.focus(selected && !selected.includes('\n') ? selected : undefined);
}

// Closes the bar and takes the marks away.
export function closeReadFind() {
  if (!shown) return;
  const hadFocus = bar.hasFocus();
  shown = false;
  window.removeEventListener('keydown', closeOnEscape);
  stopScan();
  observer.disconnect();
  cancelAnimationFrame(refreshFrame);
  clearTimeout(followTimer);
  scan = null;
  current = -1;
  clearMarks();
  bar.dom.remove();
  elements.preview.parentElement.classList.remove('finding');
  if (hadFocus) document.activeElement.blur();
}

function closeOnEscape(event) {
  if (event.key === 'Escape') closeReadFind();
}

function clearMarks() {
  if (!canMark()) return;
  CSS.highlights.delete(MATCH_HIGHLIGHT);
  CSS.highlights.delete(CURRENT_HIGHLIGHT);
}

function search(next) {
  fields = next;
  clearTimeout(followTimer);
  stopScan();
  scan = null;
  current = -1;
  clearMarks();
  matcher = compileFind(fields);
  if (matcher === null) bar.showCount('');
  else if (matcher.invalid) bar.showCount(INVALID_PATTERN);
  else startScan(previewBlockHtml());
}

function startScan(blocks) {
  scan = { blocks, next: 0, block: [], from: [], to: [] };
  continueScan();
}

// Searches the blocks the render has given and not yet searched, in short
// tasks; the first match found becomes the current one.
function continueScan() {
  stopScan();
  bar.showCounting();
  const mine = scan;
  stopScan = runInSlices((deadline) => {
    const { blocks } = mine;
    while (mine.next < blocks.length && performance.now() < deadline) {
      const index = mine.next;
      const found = matcher.matches(textOfBlockHtml(blocks[index]));
      for (let i = 0; i < found.length; i += 2) {
        mine.block.push(index);
        mine.from.push(found[i]);
        mine.to.push(found[i + 1]);
      }
      mine.next += 1;
    }
    const done = mine.next >= blocks.length;
    if (current < 0 && mine.block.length > 0) {
      current = 0;
      showCurrent();
    }
    if (done) {
      showCount();
      paintMarks();
      followRender();
    }
    return done;
  });
}

function showCount() {
  if (scan) bar.showCount(countText(current + 1, scan.block.length));
}

function step(direction) {
  if (!scan || scan.block.length === 0) return;
  const total = scan.block.length;
  current = (current + direction + total) % total;
  showCount();
  showCurrent();
}

// Scrolls the current match into view and marks it; a block not placed
// yet is shown once the preview places it.
function showCurrent() {
  const block = revealPreviewBlock(scan.block[current]);
  revealPending = !block;
  paintMarks();
  if (!block) return;
  const range = rangeOf(current);
  if (!range) return;
  const preview = elements.preview;
  const view = preview.getBoundingClientRect();
  const rect = range.getBoundingClientRect();
  if (rect.top < view.top || rect.bottom > view.bottom) {
    preview.scrollTop += rect.top - view.top - view.height / 2;
  }
  if (!canMark()) {
    // Without highlights the current match is at least selected.
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  }
}

// A range over match `index` in its placed block, or null if the block is
// not placed.
function rangeOf(index) {
  const element = placedPreviewBlock(scan.block[index]);
  if (!element) return null;
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const from = scan.from[index];
  const to = scan.to[index];
  const range = document.createRange();
  let start = 0;
  let started = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const end = start + node.length;
    if (!started && from < end) {
      range.setStart(node, from - start);
      started = true;
    }
    if (started && to <= end) {
      range.setEnd(node, to - start);
      return range;
    }
    start = end;
  }
  return null;
}

// Marks the matches in placed blocks, those nearest the current one first,
// and the current one distinctly.
function paintMarks() {
  if (!canMark() || !scan) return;
  const total = scan.block.length;
  const ranges = [];
  const centre = Math.max(current, 0);
  for (let distance = 0; distance < total && ranges.length < MARKS_AT_MOST; distance += 1) {
    for (const index of distance === 0 ? [centre] : [centre - distance, centre + distance]) {
      if (index < 0 || index >= total || index === current) continue;
      const range = rangeOf(index);
      if (range) ranges.push(range);
    }
  }
  CSS.highlights.set(MATCH_HIGHLIGHT, new Highlight(...ranges));
  const currentRange = current >= 0 ? rangeOf(current) : null;
  if (currentRange) CSS.highlights.set(CURRENT_HIGHLIGHT, new Highlight(currentRange));
  else CSS.highlights.delete(CURRENT_HIGHLIGHT);
}

// The preview placed or replaced blocks: search a new render from the
// start, or the blocks a render added, and mark what is now placed.
function scheduleRefresh() {
  if (refreshFrame || !shown) return;
  refreshFrame = requestAnimationFrame(() => {
    refreshFrame = 0;
    refresh();
  });
}

function refresh() {
  clearTimeout(followTimer);
  if (!scan || !shown) return;
  const blocks = previewBlockHtml();
  if (blocks !== scan.blocks || blocks.length < scan.next) {
    search(fields);
  } else if (blocks.length > scan.next) {
    continueScan();
  } else if (revealPending) {
    showCurrent();
    followRender();
  } else {
    paintMarks();
    followRender();
  }
}

// Looks again for blocks while the render goes on: they may come in with
// no block placed, and so with no change to the preview to tell of them.
function followRender() {
  clearTimeout(followTimer);
  if (elements.preview.hasAttribute('aria-busy')) followTimer = setTimeout(refresh, FOLLOW_RENDER_MS);
}
