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
  // linkify-it 6 stopped linking addresses written without a scheme
  // (www.example.com) by default; readers of notes expect them linked, as
  // they were before. Bare IP numbers stay text.
  renderer.linkify.set({ fuzzyLink: true });
  return renderer;
}

export const markdownRenderer = createMarkdownRenderer();
