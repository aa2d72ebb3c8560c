// Preview stage: Markdown to HTML.
//
// Markdown to preview HTML: markdown-it with fixed options, fenced code
// coloured by highlight.js's common set of languages.
import MarkdownIt from 'markdown-it';
import hljs from 'highlight.js/lib/common';

// Gives the whole HTML of a fenced block, or '' to let markdown-it write it
// escaped. Only named languages are coloured: guessing would be slow on big
// blocks and wrong on small ones.
export function highlightCode(code, language) {
  try {
    if (!language || !hljs.getLanguage(language)) return '';
    const { value } = hljs.highlight(code, { language, ignoreIllegals: true });
    return '<pre class="hljs"><code>' + value + '</code></pre>';
  } catch {
    return '';
  }
}

// A fresh renderer with the page's options; it keeps nothing between renders.
export function createMarkdownRenderer() {
  const renderer = new MarkdownIt('default', {
    html: false,
    linkify: true,
    typographer: true,
    highlight: highlightCode,
  });
  return renderer;
}

// Where each top-level block begins in a token stream: a token at level 0
// that opens a block or stands alone. A block ends where the next begins, so
// the HTML of consecutive blocks, joined, is the HTML of the whole stream.
export function blockStarts(tokens) {
  const starts = [];
  for (let i = 0; i < tokens.length; i += 1) {
    if (tokens[i].level === 0 && tokens[i].nesting !== -1) starts.push(i);
  }
  return starts;
}

// Parses once (reference definitions are collected for the whole text) and
// gives a renderer of blocks [from, to) as HTML, the block count, and the
// source line (from 0) each block starts on.
export function parseIntoBlocks(renderer, text) {
  const env = {};
  const tokens = renderer.parse(text, env);
  const starts = blockStarts(tokens);
  let line = 0;
  const lines = starts.map((at) => (line = tokens[at].map?.[0] ?? line));
  starts.push(tokens.length);
  return {
    count: starts.length - 1,
    lines,
    render: (from, to) => renderer.renderer.render(tokens.slice(starts[from], starts[to]), renderer.options, env),
  };
}

export const markdownRenderer = createMarkdownRenderer();
