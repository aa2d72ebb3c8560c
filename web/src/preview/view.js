// Preview stage: placing the HTML in the view.
//
// The read-mode preview: renders the text into `preview` without freezing
// the page.
//
// A short text is rendered at once. Of a longer one, the page renders the
// top from a prefix and shows it at once, while a worker parses the whole
// text and posts its HTML by top-level blocks; the page places a few blocks
// per frame, so input is answered in between. The joined result is exactly
// the whole text's render. A render of more than GROUPED_ABOVE_BLOCKS blocks
// is held in groups, of which only those near the reader hold their markup
// (groups.js).
//
// After an edit, the reader's place comes first: the page renders the text
// from the reader's line and shows it at once, and the whole render, staged
// out of sight, replaces it once it reaches that line (edited-place.js).
import { loadPreviewImages } from '../images.js';
import {
  GROUPED_ABOVE_BLOCKS, addBlocks, adoptPlacedBlocks, createGroupedRender, dropGroupedRender, finishBlocks, goLive,
  groupedBlockElement, groupedPlacedBlock, groupedRenderShown, groupedSelectionHtml, keepFirstBlocks, updateWindow,
} from './groups.js';
import { lineInEditedText } from './edited-place.js';
import { loadRenderer, loadedRenderer } from './loader.js';
import {
  blockAtTop, holdReadingPlace, holdReadingPlaceAt, previewStartsAtTop, rememberedReadingPlace, restoreReadingPlace,
} from './reading-place.js';
import { elements, state } from '../state.js';

// Texts up to this length render on the page in one go, well within a frame
// or two; longer ones go to the worker.
const DIRECT_RENDER_CHARS = 48 * 1024;

// Blocks are placed once per frame. A frame costs the placing, the layout
// and painting of what was placed, and a walk over every block already in
// the preview: WebKit's style, layout and paint visit each top-level block in
// every frame, about 3 µs a block on our machines. A flat render has at most
// GROUPED_ABOVE_BLOCKS blocks, and a grouped one holds a few screens, so
// that walk stays small.
//
// How much markup a frame places follows how long the frames take: it
// shrinks after a frame longer than FRAME_TARGET_MS and grows while frames
// stay well under it, so input is answered in between. A frame also costs
// WebKit a repaint of the view (13–16 ms measured, placed blocks below it
// or not), so a target of 40 ms overshot to 50–60 ms in one open of three
// at 100 KB; 32 ms kept every frame under 44 ms in nine opens and the
// render no longer (517 against 532 ms, medians).
const FRAME_TARGET_MS = 32;
const PLACE_FIRST_CHARS = 16 * 1024;
const PLACE_LEAST_CHARS = 2 * 1024;
const PLACE_GROWTH = 1.5;
// Placed blocks leave the queue in bunches of at least this many, not one
// by one.
const QUEUE_DROP_AT = 4096;
// A text whose first screen promises more than this many blocks in all is
// grouped from its first screen on: moving a screen already shown into a
// group lays it out again, a frame of 70–90 ms at 1 MB. The margin keeps
// a wrong guess, which then costs that frame, rare.
const GROUPED_FROM_START_ABOVE_BLOCKS = 2 * GROUPED_ABOVE_BLOCKS;

// After an edit, the text goes to the worker after the frame that shows the
// reader's place, or after this long when no frame comes.
const POST_AFTER_MS = 250;

let worker = null;
let job = null;
// The current render's top-level blocks as HTML, in order, as far as the
// render has got; or, for a render made at once, its whole HTML, split
// into blocks when first asked for.
let blockHtml = [];
let wholeHtml = null;
// The source line each block of blockHtml starts on, as far as known.
let blockLines = [];
// What the preview's blocks were rendered from, so the reader's block can
// be found in the next text: { source, lines }, the snapshot and the line
// each of the preview's blocks starts on (block i: the preview's i-th); or
// null when not known (a render made at once).
let displayed = null;
// The render token waiting for the renderer to load, or null.
let waiting = null;
// What the preview shows, or is on its way to show: the source and the
// document's path its render was asked for, or null.
let showing = null;

function setBusy(busy) {
  if (busy) elements.preview.setAttribute('aria-busy', 'true');
  else elements.preview.removeAttribute('aria-busy');
}

// While the editor shows, a long preview's blocks wait outside the
// document. Hidden, they would still cost WebKit time on every caret move
// and every edit in the editor, though nothing of them is drawn: 8–14 ms
// more a key at 1 MB, 165–190 ms at 10 MB. A shorter preview stays in
// place with its last content, still laid out and drawn behind the
// workspace (styles.css), so neither way lays out or restyles its blocks:
// at 100 KB read -> edit takes 33–53 ms from the click to the frame and
// edit -> read 17–25 ms, where display: none took 63–68 and 131–198 ms and
// visibility: hidden, which restyles every block, 73–119 and 51–86 ms.
// Assistive technology is told it is hidden; focus and selection stay off
// it (passFocusOn, keepSelectionOffHiddenPreview).
const SET_ASIDE_ABOVE_BLOCKS = 2000;
let setAside = null;

export function hidePreview() {
  const preview = elements.preview;
  preview.hidden = true;
  preview.setAttribute('aria-hidden', 'true');
  if (setAside || (!groupedRenderShown() && preview.childElementCount <= SET_ASIDE_ABOVE_BLOCKS)) return;
  // One node at a time: a range's extractContents takes time that grows
  // with the square of the number of blocks in WebKit.
  setAside = document.createDocumentFragment();
  while (preview.firstChild) setAside.appendChild(preview.firstChild);
}

export function showPreview() {
  if (setAside) elements.preview.append(setAside);
  setAside = null;
  elements.preview.hidden = false;
  elements.preview.removeAttribute('aria-hidden');
}

// Another document: what the preview held for the last one is of no use.
export function forgetPreviewSetAside() {
  if (setAside && groupedRenderShown()) dropGroupedRender();
  setAside = null;
  displayed = null;
}

// Whether the preview shows, or is on its way to show, the render of
// `source` (the same object) for the document at `path`.
export function previewShows(source, path) {
  return showing !== null && showing.source === source && showing.path === path;
}

// Stops the unfinished work of the current render, if any: the preview then
// shows only part of its text.
export function cancelPreviewRender() {
  if (waiting !== null || job) showing = null;
  stopRender();
}

// A worker in the middle of a parse cannot be interrupted, so it is ended
// and made anew.
function stopRender() {
  if (waiting !== null) {
    waiting = null;
    setBusy(false);
  }
  if (!job) return;
  if (job.frame) cancelAnimationFrame(job.frame);
  if (worker && !job.workerDone) {
    worker.terminate();
    worker = null;
    prepareRenderWorker();
  }
  job = null;
  setBusy(false);
}

function renderDirect(text, token) {
  let html;
  try {
    html = loadedRenderer().markdownRenderer.render(text);
  } catch {
    // Any text must show; if the renderer ever gives up, show it plain.
    dropGroupedRender();
    elements.preview.textContent = text;
    previewStartsAtTop(true);
    blockHtml = [];
    blockLines = [];
    wholeHtml = null;
    displayed = null;
    return;
  }
  dropGroupedRender();
  elements.preview.innerHTML = html;
  previewStartsAtTop(true);
  blockHtml = [];
  blockLines = [];
  wholeHtml = html;
  displayed = null;
  restoreReadingPlace();
  loadPreviewImages(token);
}

// Adds `html` at the end of `target` and asks for the pictures in it; gives
// the nodes added.
function placeHtml(target, html, token) {
  const before = target.lastChild;
  target.insertAdjacentHTML('beforeend', html);
  const nodes = [];
  for (let node = before ? before.nextSibling : target.firstChild; node; node = node.nextSibling) nodes.push(node);
  loadPreviewImages(token, nodes);
  return nodes;
}

function startWorker() {
  const created = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  created.onmessage = (event) => job?.token === event.data.token && receive(event.data);
  created.onerror = () => job && fail();
  created.postMessage({ warmUp: true });
  return created;
}

// A worker's heap keeps what a long parse made long after the parse: after
// 10 MB of notes parsed in pieces, the window in read mode held 390 MiB more
// than empty with the worker kept, 135 MiB with it ended (1,207 MiB kept
// when the whole text was parsed at once). Ended in the render's last frame,
// it made that frame 40–55 ms at 10 MB; so past this size the worker is
// ended once the reader has left the window alone for a while after the
// render (the longest frame meanwhile: 19–31 ms), and a fresh one warms up
// for the next render a while later still. A render before then keeps the
// worker, or starts one.
const RETIRE_WORKER_ABOVE_CHARS = 2 * 1024 * 1024;
const RETIRE_WHEN_QUIET_MS = 3000;
const NEXT_WORKER_AFTER_MS = 2000;
const READER_INPUT = ['keydown', 'pointerdown', 'wheel', 'scroll'];
let retiring = null;

function retireWorkerWhenQuiet(length) {
  if (!worker || length <= RETIRE_WORKER_ABOVE_CHARS) return;
  stopRetiring();
  const retired = worker;
  const retire = () => {
    stopRetiring();
    if (worker !== retired || job) return;
    worker.terminate();
    worker = null;
    setTimeout(prepareRenderWorker, NEXT_WORKER_AFTER_MS);
  };
  let timer = setTimeout(retire, RETIRE_WHEN_QUIET_MS);
  const wait = () => {
    clearTimeout(timer);
    timer = setTimeout(retire, RETIRE_WHEN_QUIET_MS);
  };
  for (const type of READER_INPUT) window.addEventListener(type, wait, { capture: true, passive: true });
  retiring = () => {
    clearTimeout(timer);
    for (const type of READER_INPUT) window.removeEventListener(type, wait, { capture: true });
  };
}

function stopRetiring() {
  retiring?.();
  retiring = null;
}

// Starts the render worker ahead of the first long text, so that text does
// not wait for the worker's script to load and warm up.
export function prepareRenderWorker() {
  try {
    worker ??= startWorker();
  } catch {
    // The first long text tries again, and renders here if it must.
  }
}

const WARM_UP_PAUSE_MS = 50;

// Warms the page's own renderer, which renders first screens, a step per
// task while no render runs: the first screen of a document then does not
// wait for highlight.js to compile its languages.
export function warmUpPreview() {
  const steps = loadedRenderer()?.warmUpSteps() ?? [];
  const next = () => {
    if (steps.length === 0) return;
    if (!job) steps.shift()();
    setTimeout(next, WARM_UP_PAUSE_MS);
  };
  setTimeout(next, WARM_UP_PAUSE_MS);
}

// The worker could not be had or gave up: render here, all at once.
function fail() {
  const { textNow, token } = job;
  stopRender();
  renderDirect(textNow(), token);
}

// While the remembered block is not yet rendered, blocks gather in a
// detached element and the old content stays in view; then they swap in.
function swapInIfReady() {
  const staged = job.target;
  if (staged === elements.preview) return;
  if (!job.workerDone && staged.children.length <= job.stagedUntil) return;
  const onScreen = placeOnScreen();
  dropGroupedRender();
  elements.preview.replaceChildren(...staged.childNodes);
  job.target = elements.preview;
  showingWhole(onScreen);
}

// Where the reader is on the screen of blocks shown for their place, as a
// place in the whole render about to replace it; or null.
function placeOnScreen() {
  if (job.placeScreen === 0 || job.placeIndex === null) return null;
  const at = blockAtTop();
  return at && { index: job.placeIndex + at.index, offset: at.offset };
}

// The whole render has replaced what the preview showed before it.
function showingWhole(place) {
  displayed = job.source ? { source: job.source, lines: blockLines } : null;
  previewStartsAtTop(true);
  if (place) holdReadingPlaceAt(place);
  restoreReadingPlace();
}

function receive(message) {
  if (message.failed) {
    fail();
    return;
  }
  if (message.counted !== undefined) job.counted = message.counted;
  if (message.place !== undefined && job.placeScreen > 0) {
    // Swapped in once it holds as much from the reader's block on as the
    // place's screen did.
    job.placeIndex = message.place;
    job.stagedUntil = message.place + job.placeScreen - 1;
  }
  if (message.keep !== undefined) {
    // Drop the screen blocks that the whole render does not confirm.
    if (job.early) {
      keepScreenInGroup(message.keep);
    } else {
      const kept = job.screenNodes.slice(0, message.keep).reduce((sum, count) => sum + count, 0);
      const target = job.target;
      while (target.childNodes.length > kept) target.lastChild.remove();
      if (job.counted > GROUPED_ABOVE_BLOCKS) startGrouped(message.keep);
    }
    // A new array, so a reader of the old one sees that blocks changed.
    if (message.keep < blockHtml.length) blockHtml = blockHtml.slice(0, message.keep);
    if (message.keep < blockLines.length) blockLines.length = message.keep;
  }
  if (job.grouped) addBlocks(job.grouped, message.blocks);
  else for (const html of message.blocks) job.queue.push(html);
  for (const html of message.blocks) blockHtml.push(html);
  for (const line of message.lines ?? []) blockLines.push(line);
  if (message.last) {
    job.workerDone = true;
    retireWorkerWhenQuiet(job.length);
    if (job.grouped) finishBlocks(job.grouped);
  }
  if (!job.frame) job.frame = requestAnimationFrame(placeSome);
}

// A long render goes into groups. Unless the old content stays in view for
// the reader's place, the first screen already shown becomes the first
// group as it stands, pictures and all, and the groups show at once.
function startGrouped(keep) {
  const render = createGroupedRender(job.token);
  job.grouped = render;
  if (job.target !== elements.preview) return;
  adoptPlacedBlocks(render, [...elements.preview.childNodes], job.shown.slice(0, keep));
  goLive(render);
}

// The first screen went into a group at once (renderPreview): the render
// goes on in its groups, or turns flat after all if the whole render has
// fewer blocks than its screen promised.
function keepScreenInGroup(keep) {
  const render = job.early;
  job.early = null;
  keepFirstBlocks(render, keep);
  if (job.counted > GROUPED_ABOVE_BLOCKS) {
    job.grouped = render;
    return;
  }
  const holder = render.groups[0].element;
  dropGroupedRender();
  elements.preview.replaceChildren(...holder.childNodes);
}

// Sets how much markup this frame places, from how long the last frame
// took if it placed blocks too.
function paceFrame(current, now) {
  const frameMs = current.lastFrame ? now - current.lastFrame : 0;
  current.lastFrame = now;
  if (frameMs > FRAME_TARGET_MS) {
    current.amount = Math.max(PLACE_LEAST_CHARS, current.amount * (FRAME_TARGET_MS / frameMs));
  } else if (frameMs > 0 && frameMs < FRAME_TARGET_MS * 0.8) {
    current.amount *= PLACE_GROWTH;
  }
}

function placeSome(now) {
  if (job.grouped) {
    placeGroups();
    return;
  }
  const current = job;
  current.frame = 0;
  paceFrame(current, now);
  // Blocks placed in one frame go in as one piece of markup: one parse.
  const queue = current.queue;
  let end = current.next;
  let size = 0;
  while (end < queue.length && size < current.amount) size += queue[end++].length;
  if (end > current.next) {
    placeHtml(current.target, queue.slice(current.next, end).join(''), current.token);
  }
  current.next = end;
  if (end === queue.length || end >= QUEUE_DROP_AT) {
    queue.splice(0, end);
    current.next = 0;
  }
  if (current.target !== elements.preview) swapInIfReady();
  else restoreReadingPlace();
  if (current.next < queue.length) {
    current.frame = requestAnimationFrame(placeSome);
    return;
  }
  // Waiting for the worker: the next frame's length says nothing of this one.
  current.lastFrame = 0;
  if (!current.workerDone) return;
  job = null;
  setBusy(false);
}

// A frame of a grouped render: the groups show once they hold the
// remembered block (at once when nothing is remembered); then each frame
// keeps the groups near the reader placed, while the others come in empty.
function placeGroups() {
  const current = job;
  current.frame = 0;
  const render = current.grouped;
  if (groupedRenderShown() !== render) {
    if (!current.workerDone && render.blocks <= current.stagedUntil) return;
    const onScreen = placeOnScreen();
    goLive(render);
    current.target = elements.preview;
    showingWhole(onScreen);
  }
  updateWindow(render);
  restoreReadingPlace();
  if (!render.done) return;
  job = null;
  setBusy(false);
}

// Read mode came before the renderer: the preview stays busy until it is
// in, then renders unless a newer render, New or Open came first.
function renderWhenLoaded(textNow, token, origin) {
  waiting = token;
  setBusy(true);
  const goOn = () => {
    if (waiting !== token) return;
    // Either way, the wait ends here (cancelPreviewRender).
    cancelPreviewRender();
    if (loadedRenderer()) renderPreview(textNow, token, origin);
    // Any text must show, as when the renderer gives up.
    else {
      dropGroupedRender();
      elements.preview.textContent = textNow();
      previewStartsAtTop(true);
    }
  };
  loadRenderer().then(goOn, goOn);
}

// What find in read mode searches and shows, without looking into the
// preview's elements: a long preview need not hold every block in the page.
// Block i of the render is the preview's i-th element once placed (each
// top-level block is one element), and its HTML's text is that element's
// textContent.

// The current render's top-level blocks as HTML strings, in order, as far
// as the render has got. The array grows while a render goes on and is
// replaced by the next render's; callers must not change it.
export function previewBlockHtml() {
  if (wholeHtml !== null) {
    // Split once, in an inert template: nothing in it loads.
    const template = document.createElement('template');
    template.innerHTML = wholeHtml;
    blockHtml = Array.from(template.content.children, (block) => block.outerHTML);
    wholeHtml = null;
  }
  return blockHtml;
}

// Block `index`'s element if the preview has placed it, else null. In a
// grouped render, only the groups near the reader hold their blocks.
export function placedPreviewBlock(index) {
  if (job && job.target !== elements.preview) return null;
  if (groupedRenderShown()) return groupedPlacedBlock(index);
  return elements.preview.children[index] ?? null;
}

// Makes sure block `index` is placed and scrolls it into view; gives its
// element, or null while the render has not got that far (it is placed
// once it has). A group that stands empty is placed first, and the groups
// around it follow.
export function revealPreviewBlock(index) {
  if (job && job.target !== elements.preview) return null;
  const block = groupedRenderShown() ? groupedBlockElement(index, true) : elements.preview.children[index] ?? null;
  block?.scrollIntoView({ block: 'nearest' });
  if (block) updateWindow();
  return block;
}

// Renders `text` into the preview for the render that took `token`; any
// unfinished earlier render stops first. `origin`, { source, path }, is
// what previewShows is later asked about. `text` may be a function that
// gives the text, with `origin` given: a long text is then made whole only
// once the reader's place is on screen (tens of milliseconds at 10 MB).
export function renderPreview(text, token, origin = null) {
  let made = typeof text === 'function' ? null : text;
  const textNow = () => (made ??= text());
  const length = origin?.source ? origin.source.length : textNow().length;
  const previous = displayed;
  cancelPreviewRender();
  setAside = null;
  blockHtml = [];
  blockLines = [];
  wholeHtml = null;
  showing = origin;
  if (!loadedRenderer()) {
    renderWhenLoaded(textNow, token, origin);
    return;
  }
  const heldIndex = holdReadingPlace();
  if (length <= DIRECT_RENDER_CHARS) {
    renderDirect(textNow(), token);
    return;
  }
  try {
    worker ??= startWorker();
  } catch {
    // No worker to be had: render here, all at once.
    renderDirect(textNow(), token);
    return;
  }
  const staged = heldIndex !== null;
  job = {
    token, textNow, length, source: origin?.source ?? null, queue: [], next: 0, frame: 0, workerDone: false,
    screenNodes: [], shown: [], grouped: null, early: null, counted: 0,
    amount: PLACE_FIRST_CHARS, lastFrame: 0,
    target: staged ? document.createElement('div') : elements.preview,
    stagedUntil: staged ? heldIndex : 0, placeScreen: 0, placeIndex: null, posted: false,
  };
  setBusy(true);
  let shown = [];
  let placeLine;
  if (!staged) {
    // The top of the text is rendered here, from a prefix, and shown at once
    // while the worker parses the whole text.
    dropGroupedRender();
    elements.preview.replaceChildren();
    previewStartsAtTop(true);
    let screenChars = 0;
    try {
      const screen = job.source
        ? loadedRenderer().screenBlocksOfSnapshot(job.source, 0)
        : loadedRenderer().screenBlocksAt(textNow(), 0);
      shown = screen.blocks;
      blockLines = screen.lines;
      screenChars = screen.chars;
    } catch {
      // The worker's whole render shows everything all the same.
    }
    if (shown.length > 0 && shown.length * (length / screenChars) > GROUPED_FROM_START_ABOVE_BLOCKS) {
      const render = createGroupedRender(token);
      adoptPlacedBlocks(render, [], shown);
      goLive(render);
      placeHtml(render.groups[0].element, shown.join(''), token);
      job.early = render;
    } else {
      job.screenNodes = shown.map((html) => placeHtml(job.target, html, token).length);
    }
    job.shown = shown;
    displayed = job.source ? { source: job.source, lines: blockLines } : null;
  } else {
    placeLine = showReadersPlace(previous, heldIndex, token);
  }
  blockHtml = shown.slice();
  wholeHtml = null;
  const current = job;
  const post = () => {
    if (job !== current || current.posted) return;
    current.posted = true;
    worker.postMessage({ token, text: textNow(), shown, placeLine, countTo: GROUPED_ABOVE_BLOCKS });
  };
  // Making the text whole and handing it over, which copies it, cost 50–250
  // ms at 10 MB in WebKit. A first render does it before its first screen,
  // so no long task follows that screen. After an edit, the reader's place
  // comes first: they wait until it is painted and the frame's own tasks
  // have run, or a while where frames do not come (a hidden window).
  if (placeLine === undefined) {
    post();
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(post, 0)));
  setTimeout(post, POST_AFTER_MS);
}

// Renders the new text from the reader's block on and shows it in place of
// the last render, the block where it was; gives the block's line in the
// new text, or undefined when the last render's lines are not known (the
// last render then stays in view until the whole render replaces it).
function showReadersPlace(previous, heldIndex, token) {
  const line = previous?.lines[heldIndex];
  if (!job.source || line === undefined || line === null) return undefined;
  let placeLine;
  let screen;
  try {
    placeLine = lineInEditedText(previous.source, job.source, line);
    screen = loadedRenderer().screenBlocksOfSnapshot(job.source, job.source.line(placeLine + 1).from);
  } catch {
    return undefined;
  }
  if (screen.blocks.length === 0) return undefined;
  dropGroupedRender();
  elements.preview.replaceChildren();
  placeHtml(elements.preview, screen.blocks.join(''), token);
  previewStartsAtTop(false);
  job.placeScreen = screen.blocks.length;
  displayed = { source: job.source, lines: screen.lines.map((at) => at + placeLine) };
  holdReadingPlaceAt({ index: 0, offset: rememberedReadingPlace()?.offset ?? 0 });
  restoreReadingPlace();
  return placeLine;
}

// A copy that reaches groups standing empty carries their markup too, so
// Control+A then Control+C copies the whole document, as HTML and as text.
function copyWholeRender(event) {
  if (state.mode !== 'read' || !event.clipboardData) return;
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return;
  const html = groupedSelectionHtml(selection.getRangeAt(0));
  if (html === null) return;
  const template = document.createElement('template');
  template.innerHTML = html;
  event.clipboardData.setData('text/html', html);
  event.clipboardData.setData('text/plain', template.content.textContent);
  event.preventDefault();
}

// Home, End, Page Up and Page Down move the preview in read mode, with or
// without Control, whatever holds the focus: WebKit leaves the keys to the
// page's main frame, which does not scroll, so they would do nothing.
function scrollByKey(event) {
  if (state.mode !== 'read' || event.defaultPrevented || event.altKey || event.metaKey || event.shiftKey) return;
  const preview = elements.preview;
  // A page less a line, as the engine pages.
  const page = Math.max(preview.clientHeight - 40, preview.clientHeight / 2);
  switch (event.key) {
    case 'Home': preview.scrollTop = 0; break;
    case 'End': preview.scrollTop = preview.scrollHeight; break;
    case 'PageUp': if (event.ctrlKey) return; preview.scrollTop -= page; break;
    case 'PageDown': if (event.ctrlKey) return; preview.scrollTop += page; break;
    default: return;
  }
  event.preventDefault();
  updateWindow();
}

// Focus that lands in the hidden preview goes where it would go without it:
// Tab in the editor on to the page's first control; from anywhere else, to
// the editor.
function passFocusOn(event) {
  if (!elements.preview.hidden) return;
  const fromEditor = elements.editor.root.contains(event.relatedTarget);
  if (fromEditor) document.querySelector('button')?.focus();
  else elements.editor.focus();
}

// Select All outside the editor would reach the hidden preview's text too:
// the selection stops before it. (user-select on the hidden preview would
// restyle every block, as visibility did.)
function keepSelectionOffHiddenPreview() {
  const preview = elements.preview;
  const selection = document.getSelection();
  if (!preview.hidden || !selection || selection.rangeCount === 0) return;
  const range = selection.getRangeAt(0);
  if (!range.intersectsNode(preview)) return;
  const kept = range.cloneRange();
  if (preview.contains(range.startContainer)) kept.setStartAfter(preview);
  else kept.setEndBefore(preview);
  selection.removeAllRanges();
  selection.addRange(kept);
}

// The reader's scrolling and the window's size decide which groups hold
// their markup.
export function attachPreviewHandlers() {
  elements.preview.addEventListener('focusin', passFocusOn);
  document.addEventListener('selectionchange', keepSelectionOffHiddenPreview);
  elements.preview.addEventListener('scroll', () => updateWindow(), { passive: true });
  // A picture that comes in changes its group's height, which the estimate
  // of the groups not yet placed learns from.
  elements.preview.addEventListener('load', () => updateWindow(), true);
  window.addEventListener('resize', () => updateWindow());
  window.addEventListener('keydown', scrollByKey);
  document.addEventListener('copy', copyWholeRender);
}
