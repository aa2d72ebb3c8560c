// Preview stage: holding a long render in groups near the reader.
//
// A long render held in groups: markdown-it's top-level blocks cut into
// plain `div` elements, and only the groups near the reader's place hold
// their markup. The others stand empty at the height their markup took, so
// the scroll bar stands for the whole document; their markup is kept as
// text and goes back in when the reader comes near.
//
// Why: WebKit visits every top-level block of the preview in each frame's
// style, layout and paint, about 3 µs a block, and holds all of a render's
// layout in memory (gigabytes at 10 MB of notes). A preview that holds a few
// screens costs a frame the same at any size.
//
// A group not yet placed stands at a height estimated from its markup's
// length, learnt from the groups placed so far; once placed, it keeps the
// height it took. Whatever changes above the reader's place, the block at
// the top of the view is kept where it was, so nothing on screen jumps.
//
// Groups are placed only as the reader comes near them. Placing each once
// in the background, to measure it, laid out the whole document as it came
// in, with frames of up to 75–145 ms at 10 MB (collection, and emptying
// groups), for a scroll bar a little truer than the estimate, which came
// within 2% of the whole render laid out at 1 and 3 MB. The editor
// estimates its lines' heights in the same way.
import { loadPreviewImages } from '../images.js';
import { elements } from '../state.js';

// A render of more top-level blocks than this is grouped; a shorter one is
// markdown-it's flat render, as it always was.
export const GROUPED_ABOVE_BLOCKS = 2000;

// A group closes after this much markup or this many blocks: small enough
// to place in a few milliseconds when the reader comes near, large enough
// that a 10 MB document has about two thousand of them.
const GROUP_CHARS = 16 * 1024;
const GROUP_BLOCKS = 200;

// The groups within this many view heights above and below the view hold
// their markup; those beyond KEEP_VIEWS are emptied. The gap between the
// two keeps a reader going back and forth from placing the same group again
// and again.
const PLACE_VIEWS = 1;
const KEEP_VIEWS = 3;

// Height per character of markup, learnt from the groups placed so far, for
// the groups not yet placed. Their heights follow it once it has moved by
// more than ESTIMATE_SLACK.
const ESTIMATE_SLACK = 0.1;
// Each render learns its own: documents differ (a Chinese novel takes more
// height per character than notes with code). Until it has placed a group,
// the last render's serves.
let lastPixelsPerChar = 0.1;
const pixelsPerChar = (render) => (render.measuredChars > 0
  ? render.measuredHeight / render.measuredChars
  : lastPixelsPerChar);

// The grouped render the preview shows, or null while it shows a flat one.
let live = null;

// A grouped render of the render that took `token`; it fills with
// addBlocks and shows once goLive puts it into the preview.
export function createGroupedRender(token) {
  return {
    token, groups: [], open: null, blocks: 0, done: false, placed: new Set(),
    measuredHeight: 0, measuredChars: 0, estimate: lastPixelsPerChar,
  };
}

function newGroup(render) {
  const group = {
    index: render.groups.length, first: render.blocks, parts: [], ends: null, chars: 0, html: null,
    element: null, placed: false, learnt: null, pictured: false,
  };
  render.open = group;
  return group;
}

function closeGroup(render) {
  const group = render.open;
  if (!group) return;
  render.open = null;
  // One string per group, and where each block ends in it: the blocks'
  // own strings are not kept twice.
  group.html = group.parts.join('');
  let end = 0;
  group.ends = group.parts.map((html) => (end += html.length));
  group.parts = null;
  const element = document.createElement('div');
  element.style.height = group.chars * render.estimate + 'px';
  group.element = element;
  render.groups.push(group);
  if (render === live) elements.preview.append(element);
}

// Adds blocks, in order, as their HTML strings.
export function addBlocks(render, blocks) {
  for (const html of blocks) {
    const group = render.open ?? newGroup(render);
    group.parts.push(html);
    group.chars += html.length;
    render.blocks += 1;
    if (group.chars >= GROUP_CHARS || group.parts.length >= GROUP_BLOCKS) closeGroup(render);
  }
}

// The render's last block has come.
export function finishBlocks(render) {
  closeGroup(render);
  render.done = true;
}

// Starts a grouped render from blocks already in the preview (the first
// screen of a long text): their nodes become the first group as they are,
// with their markup and their pictures, already asked for.
export function adoptPlacedBlocks(render, nodes, htmls) {
  if (htmls.length === 0) return;
  const group = newGroup(render);
  group.parts = htmls;
  group.chars = htmls.reduce((sum, html) => sum + html.length, 0);
  render.blocks += htmls.length;
  closeGroup(render);
  group.element.style.height = '';
  group.element.append(...nodes);
  group.placed = true;
  group.pictured = true;
  render.placed.add(group);
}

// The first group keeps only its first `count` blocks: a first screen
// placed in it before the whole render came, which confirmed only those.
export function keepFirstBlocks(render, count) {
  const group = render.groups[0];
  if (!group || count >= group.ends.length) return;
  group.html = group.html.slice(0, count > 0 ? group.ends[count - 1] : 0);
  group.ends = group.ends.slice(0, count);
  group.chars = group.html.length;
  render.blocks = count;
  // Rare (a reference defined further down): placed anew, pictures and all.
  group.element.innerHTML = group.html;
  group.pictured = false;
}

// Shows `render` in the preview in place of whatever it held.
//
// The engine's own scroll anchoring, where it has it, is turned off: the
// page keeps the reader's place itself, and two hands on the scroll
// position would fight.
export function goLive(render) {
  live = render;
  elements.preview.style.overflowAnchor = 'none';
  elements.preview.replaceChildren(...render.groups.map((group) => group.element));
}

// The preview no longer shows a grouped render.
export function dropGroupedRender() {
  live = null;
  elements.preview.style.removeProperty('overflow-anchor');
  if (elements.preview.getAttribute('style') === '') elements.preview.removeAttribute('style');
}

export function groupedRenderShown() {
  return live;
}

function place(render, group, withPictures) {
  if (!group.placed) {
    const element = group.element;
    element.style.height = '';
    element.innerHTML = group.html;
    group.pictured = false;
    group.placed = true;
    render.placed.add(group);
  }
  if (withPictures && !group.pictured) {
    // The render reads each picture once: a group placed again gets the
    // answers its render already has.
    group.pictured = true;
    loadPreviewImages(render.token, [group.element]);
  }
}

// A placed group's height, as it stands now (pictures come in later), is
// what the estimate learns from.
function learnHeight(render, group, height) {
  if (group.learnt === null) render.measuredChars += group.chars;
  render.measuredHeight += height - (group.learnt ?? 0);
  lastPixelsPerChar = pixelsPerChar(render);
  group.learnt = height;
}

// The groups never placed take the estimate anew once it has moved.
function estimateAnew(render) {
  const estimate = pixelsPerChar(render);
  if (Math.abs(estimate - render.estimate) <= render.estimate * ESTIMATE_SLACK) return;
  render.estimate = estimate;
  for (const group of render.groups) {
    if (group.learnt === null && !group.placed) group.element.style.height = group.chars * estimate + 'px';
  }
}

// Takes a group's markup out and leaves it standing at the height it took.
// Its blocks' margins may have met those of the next group's: the height is
// put right until the next group starts exactly where it did.
function empty(render, group) {
  const element = group.element;
  const preview = elements.preview;
  const next = element.nextElementSibling;
  // Where what follows the group starts: the next group, or the end of the
  // preview's content for the last.
  const edge = () => (next
    ? next.getBoundingClientRect().top
    : preview.getBoundingClientRect().top + preview.scrollHeight - preview.scrollTop);
  const before = edge();
  const height = element.getBoundingClientRect().height;
  learnHeight(render, group, height);
  element.replaceChildren();
  element.style.height = height + 'px';
  const moved = edge() - before;
  if (Math.abs(moved) >= 0.5) element.style.height = Math.max(1, height - moved) + 'px';
  group.placed = false;
  render.placed.delete(group);
}

// Where the view's top is: the block under it and how far that block's top
// lies from the view's top. The reader's place, kept while groups change.
// A block, not its group: a group's own edge moves when its first block's
// margin comes and goes with its markup. The group under the view's top is
// placed first, if it stands empty: that moves nothing the reader sees.
function viewAnchor(render) {
  const preview = elements.preview;
  const viewTop = preview.getBoundingClientRect().top;
  const group = render.groups[groupAt(render, viewTop)];
  if (!group) return null;
  if (!group.placed) place(render, group, true);
  const atEnd = render.done && preview.scrollTop > 0
    && preview.scrollTop + preview.clientHeight >= preview.scrollHeight - 1;
  const element = firstBlockBelow(group.element, viewTop) ?? group.element;
  return { element, offset: element.getBoundingClientRect().top - viewTop, atEnd };
}

// The first child of `parent` whose bottom lies below `y`, a position on
// screen, or null.
function firstBlockBelow(parent, y) {
  const blocks = parent.children;
  let low = 0;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle].getBoundingClientRect().bottom > y) high = middle;
    else low = middle + 1;
  }
  return blocks[low] ?? null;
}

function keepAnchor(anchor) {
  if (!anchor) return;
  const preview = elements.preview;
  if (anchor.atEnd) {
    const end = preview.scrollHeight - preview.clientHeight;
    if (Math.abs(preview.scrollTop - end) >= 1) preview.scrollTop = end;
    return;
  }
  const shift = anchor.element.getBoundingClientRect().top - preview.getBoundingClientRect().top - anchor.offset;
  if (Math.abs(shift) >= 0.5) preview.scrollTop += shift;
}

// The index of the first group whose bottom lies below `y`, a position on
// screen; groups run down the page in order.
function groupAt(render, y) {
  const groups = render.groups;
  let low = 0;
  let high = groups.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (groups[middle].element.getBoundingClientRect().bottom > y) high = middle;
    else low = middle + 1;
  }
  return Math.min(low, groups.length - 1);
}

function showing(render) {
  const preview = elements.preview;
  return render === live && !preview.hidden && render.groups.length > 0
    && render.groups[0].element.parentNode === preview;
}

// Places the groups near the view, with their pictures, and empties those
// far from it; the group at the top of the view stays where it was.
export function updateWindow(render = live) {
  if (!render || !showing(render)) return;
  const preview = elements.preview;
  const anchor = viewAnchor(render);
  // Groups placed above the view can change its content's height; a second
  // pass places what then came near.
  for (let pass = 0; pass < 3; pass += 1) {
    const box = preview.getBoundingClientRect();
    const height = preview.clientHeight;
    const from = groupAt(render, box.top - height * PLACE_VIEWS);
    const to = groupAt(render, box.top + height * (1 + PLACE_VIEWS));
    let placedAny = false;
    for (let i = from; i <= to; i += 1) {
      const group = render.groups[i];
      if (!group.placed) placedAny = true;
      if (!group.placed || !group.pictured) place(render, group, true);
    }
    keepAnchor(anchor);
    if (!placedAny) break;
  }
  const box = preview.getBoundingClientRect();
  const keepFrom = groupAt(render, box.top - preview.clientHeight * KEEP_VIEWS);
  const keepTo = groupAt(render, box.top + preview.clientHeight * (1 + KEEP_VIEWS));
  for (const group of [...render.placed]) {
    if (group.index < keepFrom || group.index > keepTo) empty(render, group);
    else learnHeight(render, group, group.element.getBoundingClientRect().height);
  }
  estimateAnew(render);
  keepAnchor(anchor);
}

// The block element of index `index` in the shown grouped render, its
// group placed first; or null.
// With `exact`, null when the groups do not reach that block yet; else the
// last block they hold stands in for it.
export function groupedBlockElement(index, exact = false) {
  const render = live;
  if (!render || render.groups.length === 0) return null;
  const group = groupOfBlock(render, index);
  if (exact && index - group.first >= group.ends.length) return null;
  if (!group.placed || !group.pictured) place(render, group, showing(render));
  return group.element.children[Math.min(index - group.first, group.element.children.length - 1)] ?? null;
}

function groupOfBlock(render, index) {
  const groups = render.groups;
  let low = 0;
  let high = groups.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (groups[middle].first <= index) low = middle;
    else high = middle - 1;
  }
  return groups[low];
}

// The block at the top of the view in the shown grouped render: its index
// and how far its top lies from the view's top; or null.
export function groupedBlockAtTop() {
  const render = live;
  if (!render || !showing(render)) return null;
  const top = elements.preview.getBoundingClientRect().top;
  const group = render.groups[groupAt(render, top)];
  if (!group.placed) return { index: group.first, offset: group.element.getBoundingClientRect().top - top };
  const block = firstBlockBelow(group.element, top);
  if (!block) return null;
  const index = Array.prototype.indexOf.call(group.element.children, block);
  return { index: group.first + index, offset: block.getBoundingClientRect().top - top };
}

// Block `index`'s element in the shown grouped render if its group holds
// its markup, else null.
export function groupedPlacedBlock(index) {
  const render = live;
  if (!render || render.groups.length === 0) return null;
  const group = groupOfBlock(render, index);
  return group.placed ? group.element.children[index - group.first] ?? null : null;
}

// The markup the selection covers, where it reaches groups that stand
// empty: the kept markup of those, and the selected part of the placed
// ones. Null when the selection lies in placed groups only, where the
// engine's own copy holds.
export function groupedSelectionHtml(range) {
  const render = live;
  if (!render || !showing(render)) return null;
  const covered = render.groups.filter((group) => range.intersectsNode(group.element));
  if (!covered.some((group) => !group.placed)) return null;
  const pieces = [];
  for (const group of covered) {
    const part = document.createRange();
    part.selectNodeContents(group.element);
    const cutAtStart = range.compareBoundaryPoints(Range.START_TO_START, part) > 0;
    const cutAtEnd = range.compareBoundaryPoints(Range.END_TO_END, part) < 0;
    // A group wholly selected gives its markup as rendered.
    if (!group.placed || !(cutAtStart || cutAtEnd)) {
      pieces.push(group.html);
      continue;
    }
    if (cutAtStart) part.setStart(range.startContainer, range.startOffset);
    if (cutAtEnd) part.setEnd(range.endContainer, range.endOffset);
    const holder = document.createElement('div');
    holder.append(part.cloneContents());
    pieces.push(holder.innerHTML);
  }
  return pieces.join('');
}
