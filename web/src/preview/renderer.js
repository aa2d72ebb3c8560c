// Preview stage: the late-loaded renderer script.
//
// What the preview renders with: markdown-it and highlight.js with the
// page's options, and the quick first screen of a long text. Loaded on its
// own, after the page is on screen (loader.js).
export { markdownRenderer, warmUpSteps } from './markdown.js';
export { screenBlocksAt, screenBlocksOfSnapshot } from './batches.js';
