import { describe, expect, test } from 'vitest';
import { createMarkdownRenderer, highlightCode } from '../../../src/preview/markdown.js';

const renderer = createMarkdownRenderer();
const render = (text) => renderer.render(text);

describe('renderer output', () => {
  // [row, markdown, expected substrings, forbidden substrings]
  const cases = [
    ['sh is bash', '```sh\necho hi\n```', ['<pre class="hljs"><code>', 'hljs-built_in'], ['language-sh']],
    ['bash', '```bash\nif true; then ls; fi\n```', ['<pre class="hljs"><code><span class="hljs-keyword">if</span>'], []],
    ['Bash in capitals', '```Bash\nif true; then ls; fi\n```', ['<pre class="hljs"><code><span class="hljs-keyword">if</span>'], []],
    ['txt wrapped, no tokens', '```txt\nif <b>\n```', ['<pre class="hljs"><code>if &lt;b&gt;\n</code></pre>'], ['hljs-']],
    ['unknown word', '```nosuchlang\na < b\n```', ['<pre><code class="language-nosuchlang">a &lt; b\n</code></pre>'], ['hljs']],
    ['info string beyond the word ignored', '```python extra words\ndef f(): pass\n```', ['<pre class="hljs"><code><span class="hljs-keyword">def</span>'], []],
    ['fence without info', '```\nx = 1\n```', ['<pre><code>x = 1\n</code></pre>'], ['hljs']],
    ['indented code', '    let x = 1;\n', ['<pre><code>let x = 1;\n</code></pre>'], ['hljs']],
    ['inline code', 'run `ls -l`', ['<code>ls -l</code>'], ['hljs']],
    ['no auto-detection', '```\ndef f():\n    return 1\n```', ['<pre><code>def f'], ['hljs']],
    ['HTML block as text', '<div class=x>hi</div>', ['<p>&lt;div class=x&gt;hi&lt;/div&gt;</p>'], ['<div']],
    ['inline HTML as text', 'a <script>alert(1)</script> b', ['&lt;script&gt;alert(1)&lt;/script&gt;'], ['<script']],
    // markdown-it refuses these destinations and leaves the whole construct as text.
    ['javascript link refused', '[x](javascript:alert(1))', ['<p>[x](javascript:alert(1))</p>'], ['<a']],
    ['javascript in capitals refused', '[x]( JavaScript:alert(1))', [], ['<a']],
    ['vbscript link refused', '[x](vbscript:msgbox)', [], ['<a']],
    ['file image refused', '![p](file:///C:/a.png)', ['<p>![p](file:///C:/a.png)</p>'], ['<img']],
    ['SVG data image refused', '![p](data:image/svg+xml;base64,PHN2Zz4=)', [], ['<img']],
    ['refused autolink stays text', '<javascript:alert(1)>', ['&lt;javascript:alert(1)&gt;'], ['<a']],
    ['PNG data image kept', '![p](data:image/png;base64,iVBORw0KGgo=)', ['<img src="data:image/png;base64,iVBORw0KGgo=" alt="p">'], []],
    ['windows path encoded', '![p](<C:\\my pics\\a.png>)', ['src="C:%5Cmy%20pics%5Ca.png"'], []],
    ['linkify web address', 'see https://example.com/a?b=1 now', ['<a href="https://example.com/a?b=1">https://example.com/a?b=1</a>'], []],
    ['address without scheme', 'see www.example.com now', ['<a href="http://www.example.com">www.example.com</a>'], []],
    ['address with user and password linked whole', 'see https://ann:pw@example.com/notes now', ['<a href="https://ann:pw@example.com/notes">https://ann:pw@example.com/notes</a> now'], []],
    ['refused linkified address stays text', 'see javascript:alert(1) now', ['<p>see javascript:alert(1) now</p>'], ['<a']],
    ['punycode host', 'https://пример.рф/x', ['href="https://xn--e1afmkfd.xn--p1ai/x"'], []],
    ['linkify e-mail', 'mail ann@example.com', ['<a href="mailto:ann@example.com">ann@example.com</a>'], []],
    ['bare IP not linked', 'at 192.168.0.1 today', ['<p>at 192.168.0.1 today</p>'], ['<a']],
    ['smart quotes', '"double" and \'single\'', ['“double” and ‘single’'], []],
    ['typographic replacements', '(c) a -- b', ['© a – b'], []],
    ['table with alignment', '| a | b | c |\n|:--|:-:|--:|\n| 1 | 2 | 3 |', ['<table>', '<th style="text-align:left">a</th>', '<td style="text-align:center">2</td>', '<td style="text-align:right">3</td>'], []],
    ['strikethrough', '~~gone~~', ['<s>gone</s>'], []],
    ['single newline is no break', 'one\ntwo', ['<p>one\ntwo</p>'], ['<br']],
    ['empty document', '', [], ['<']],
  ];
  test.each(cases)('%s', (row, markdown, expected, forbidden) => {
    const html = render(markdown);
    for (const part of expected) expect(html, row).toContain(part);
    for (const part of forbidden) expect(html, row).not.toContain(part);
  });

  test('empty document gives an empty string', () => {
    expect(render('')).toBe('');
  });

  test('every HTML tag stays text', () => {
    const tags = ['a', 'div', 'iframe', 'img', 'object', 'script', 'style', 'svg', 'math', 'template', 'textarea', 'title', 'xmp', 'plaintext', 'noscript', 'base', 'meta', 'link', 'form', 'input', 'video'];
    for (const tag of tags) {
      const html = render(`<${tag} src="x" onerror="y">t</${tag}>\n\ntext <${tag}/> more`);
      expect(html, tag).not.toMatch(new RegExp(`<${tag}[\\s>/]`, 'i'));
    }
  });

  // [row, pathological text]
  const hostile = [
    ['deep block quotes', '>'.repeat(5000) + ' x'],
    ['deep lists', Array.from({ length: 500 }, (_, i) => ' '.repeat(i * 2) + '- x').join('\n')],
    ['deep emphasis', '*'.repeat(20000) + 'x' + '*'.repeat(20000)],
    ['deep brackets', '['.repeat(20000) + 'x' + ']'.repeat(20000)],
    ['many backticks', '`'.repeat(50000)],
    ['unclosed fence', '```js\n' + 'var x = "\n'.repeat(2000)],
    ['control characters', '\u0000\u0001\ud800\udfff\ufeff x'],
  ];
  test.each(hostile)('renders %s', (row, text) => {
    expect(typeof render(text), row).toBe('string');
  });
});

describe('highlightCode', () => {
  const cases = [
    ['empty language', 'x', '', ''],
    ['unknown language', 'x', 'klingon', ''],
    ['alias', 'a', 'js', '<pre class="hljs"><code>a</code></pre>'],
    ['plain text escaped', '<&>', 'plaintext', '<pre class="hljs"><code>&lt;&amp;&gt;</code></pre>'],
  ];
  test.each(cases)('%s', (row, code, language, expected) => {
    expect(highlightCode(code, language), row).toBe(expected);
  });

  test('only the common set of 36 languages is known', async () => {
    const { default: hljs } = await import('highlight.js/lib/common');
    expect(hljs.listLanguages()).toHaveLength(36);
    expect(highlightCode('x', 'haskell')).toBe('');
  });
});
