// Generated documents for the page tests and the benchmarks, made the same
// on every run: a benchmark's figures compare only over the same input.
export { chineseNovel } from './chinese-prose.js';
export { denseMarkdown } from './dense-markdown.js';
export { markdownNotes } from './markdown-notes.js';
export { technicalDocument } from './technical-document.js';
