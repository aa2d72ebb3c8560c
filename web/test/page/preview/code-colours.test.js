import { describe, expect, test } from 'vitest';
import { pageSuite, previewRendered, setEditorText } from '../harness.js';

const { start } = pageSuite();

const DOCUMENT = [
  '```js',
  '// a comment',
  'const greeting = "hello";',
  '```',
  '',
  '```nosuchlang',
  'const plain = "text"; // stays plain',
  '```',
].join('\n');

// The contrast ratio of two computed colours, after WCAG 2.
function contrast(first, second) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((part) => {
      const c = Number(part) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

async function readMode(page, text) {
  await setEditorText(page, text);
  await page.click('#toggle');
  await previewRendered(page);
  await page.waitForSelector('#preview pre.hljs');
}

describe('code colours in the preview', () => {
  test('a JavaScript block colours keyword, string and comment; the block keeps its look; unknown languages stay plain', async () => {
    const page = await start();
    await readMode(page, DOCUMENT);
    const seen = await page.evaluate(() => {
      const style = (node) => getComputedStyle(node);
      const [coloured, plain] = document.querySelectorAll('#preview pre');
      const look = (node) => {
        const s = style(node);
        return { background: s.backgroundColor, padding: s.padding, radius: s.borderRadius, font: s.font, color: s.color };
      };
      const colourOf = (selector) => style(coloured.querySelector(selector)).color;
      return {
        text: style(document.getElementById('preview')).color,
        highlighted: look(coloured),
        plain: look(plain),
        plainClass: plain.firstElementChild.className,
        plainSpans: plain.querySelectorAll('span').length,
        keyword: colourOf('.hljs-keyword'),
        string: colourOf('.hljs-string'),
        comment: colourOf('.hljs-comment'),
      };
    });
    expect(seen.text).toBe('rgb(32, 33, 36)');
    // The highlighted block looks as any other block; only its tokens differ.
    expect(seen.highlighted).toEqual(seen.plain);
    expect(seen.highlighted).toMatchObject({ background: 'rgb(241, 243, 245)', padding: '14px', radius: '6px', color: seen.text });
    expect({ plainClass: seen.plainClass, plainSpans: seen.plainSpans }).toEqual({ plainClass: 'language-nosuchlang', plainSpans: 0 });
    for (const token of ['keyword', 'string', 'comment']) expect(seen[token], token).not.toBe(seen.text);
    expect(new Set([seen.keyword, seen.string, seen.comment]).size).toBe(3);
  });

  test('every token colour of the theme keeps a contrast of 4.5:1 on its background', async () => {
    const page = await start();
    await readMode(page, DOCUMENT);
    const tokens = await page.evaluate(() => {
      const prefix = '#preview pre.hljs ';
      const selectors = new Set();
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          if (!rule.selectorText?.startsWith(prefix) || !rule.style.color) continue;
          for (const selector of rule.selectorText.split(', ')) selectors.add(selector.slice(prefix.length));
        }
      }
      // A token of each selector, in a highlighted block as the hook writes it.
      const block = document.createElement('pre');
      block.className = 'hljs';
      const code = block.appendChild(document.createElement('code'));
      document.getElementById('preview').append(block);
      const opaque = (colour) => !/^rgba\(.*, 0\)$/.test(colour) && colour !== 'transparent';
      return Array.from(selectors, (selector) => {
        let node = code;
        for (const compound of selector.split(' ')) {
          const span = node.appendChild(document.createElement('span'));
          span.className = compound.split('.').filter(Boolean).join(' ');
          span.textContent = 'x';
          node = span;
        }
        let backing = node;
        while (!opaque(getComputedStyle(backing).backgroundColor)) backing = backing.parentElement;
        return { selector, colour: getComputedStyle(node).color, background: getComputedStyle(backing).backgroundColor };
      });
    });
    const checked = tokens.map((row) => ({ ...row, ratio: Math.round(contrast(row.colour, row.background) * 100) / 100 }));
    expect(checked.length).toBeGreaterThan(30);
    // Tokens sit on the block's own grey.
    expect(checked.find((row) => row.selector === '.hljs-keyword')).toMatchObject({ background: 'rgb(241, 243, 245)' });
    expect(checked.filter((row) => row.ratio < 4.5)).toEqual([]);
  });

  test('the editor stays plain text', async () => {
    const page = await start();
    await setEditorText(page, DOCUMENT);
    const colours = await page.evaluate(() => new Set(
      Array.from(document.querySelectorAll('#editor .cm-content *'), (node) => getComputedStyle(node).color)).size);
    expect(colours).toBe(1);
  });
});
