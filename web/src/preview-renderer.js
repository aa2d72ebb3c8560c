// What the preview renders with: markdown-it and highlight.js with the
// page's options, and the quick first screen of a long text. Loaded on its
// own, after the page is on screen (renderer-loader.js).
export { markdownRenderer } from './render.js';
export { screenBlocks } from './render-batches.js';
