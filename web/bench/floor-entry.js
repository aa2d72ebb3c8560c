// The floor of a read-mode render: markdown-it alone with the page's options
// and the same highlighting, built separately so the page's code plays no part.
import MarkdownIt from 'markdown-it';
import hljs from 'highlight.js/lib/common';

window.floorRenderer = new MarkdownIt('default', {
  html: false,
  linkify: true,
  typographer: true,
  highlight(code, language) {
    try {
      if (!language || !hljs.getLanguage(language)) return '';
      return '<pre class="hljs"><code>' + hljs.highlight(code, { language, ignoreIllegals: true }).value + '</code></pre>';
    } catch {
      return '';
    }
  },
});
