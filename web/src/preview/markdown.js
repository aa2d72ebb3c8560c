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
  return blocksOfTokens(renderer, renderer.parse(text, env), env);
}

// The same for tokens already parsed with `env`, from a part of a text that
// starts on line `firstLine` of it.
export function blocksOfTokens(renderer, tokens, env, firstLine = 0) {
  const starts = blockStarts(tokens);
  let line = 0;
  const lines = starts.map((at) => firstLine + (line = tokens[at].map?.[0] ?? line));
  starts.push(tokens.length);
  return {
    count: starts.length - 1,
    lines,
    render: (from, to) => renderer.renderer.render(tokens.slice(starts[from], starts[to]), renderer.options, env),
  };
}

export const markdownRenderer = createMarkdownRenderer();

// A little of everything the renderer meets: rendered ahead, the first real
// render runs compiled code, not cold code.
const WARM_UP_TEXT = [
  '# Notes', '', 'Some *emphasis*, **strong**, `code`, a [link](https://example.com) and www.example.com.', '',
  '- one', '- two', '  1. nested', '', '> quoted', '', '| a | b |', '|---|--:|', '| 1 | 2 |', '',
  '```js', 'const x = { a: 1, b: [2, 3] }; // note', 'function f(y) { return y * 2; }', '```', '',
  '```python', 'def f(y):', '    return [i for i in range(y)]', '```', '',
  '```json', '{ "a": [1, 2, "three"], "b": null }', '```', '', '![picture](images/a.png) "quoted" -- text...', '',
].join('\n');

// The warm-up as steps of about 10 ms each: the sample, then one language
// each. highlight.js compiles a language's grammar at its first use, about
// 10 ms a language (380 ms for its 36 common ones); a first screen of code
// in six languages paid 60–90 ms of it before it could show.
export function warmUpSteps(renderer = markdownRenderer) {
  return [
    () => renderer.render(WARM_UP_TEXT),
    ...hljs.listLanguages().map((language) => () => highlightCode('x = f("y", 1); // z', language)),
  ];
}
