import { describe, expect, test } from 'vitest';
import { pageSuite } from './harness.js';

// A script of the page's own origin that tries what the policy forbids.
const PROBE = `
  try { window.probeEval = eval('"ran"'); } catch (error) { window.probeEval = error.name; }
  try { window.probeFunction = new Function('return "ran"')(); } catch (error) { window.probeFunction = error.name; }
`;

const { start, origin } = pageSuite({ extra: { '/probe.js': PROBE } });

describe('document and element tree', () => {
  test('index.html has the head in order, script before stylesheet', async () => {
    const html = await (await fetch(origin() + '/')).text();
    const order = [
      '<!doctype html>',
      '<html lang="zh-CN">',
      '<meta charset="UTF-8"',
      '<meta name="viewport" content="width=device-width, initial-scale=1.0"',
      '<meta name="referrer" content="no-referrer"',
      '<title>Quillmere</title>',
      '<script type="module" crossorigin src="/assets/index-',
      '<link rel="stylesheet" crossorigin href="/assets/index-',
      '<div id="app"></div>',
    ];
    let at = -1;
    for (const piece of order) {
      const found = html.indexOf(piece, at + 1);
      expect(found, piece).toBeGreaterThan(at);
      at = found;
    }
    expect(html).toMatch(/src="\/assets\/index-[\w-]+\.js"/);
    expect(html).toMatch(/href="\/assets\/index-[\w-]+\.css"/);
    expect(html.match(/<script/g)).toHaveLength(1);
  });
});

describe('content-security policy', () => {
  test('the page runs under it while inline scripts and eval do not', async () => {
    const page = await start();
    await page.evaluate(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.violatedDirective));
    });
    const result = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true';
      document.body.appendChild(script);
      const probe = document.createElement('script');
      probe.src = '/probe.js';
      await new Promise((done) => {
        probe.onload = done;
        document.body.appendChild(probe);
      });
      return {
        inline: window.inlineRan === true,
        eval: window.probeEval,
        newFunction: window.probeFunction,
        violations: window.violations,
      };
    });
    expect(result).toEqual({
      inline: false,
      eval: 'EvalError',
      newFunction: 'EvalError',
      violations: expect.arrayContaining(['script-src-elem']),
    });
    for (const directive of result.violations) expect(directive).toMatch(/^script-src/);
    // The page's own bundle needed none of it.
    expect(await page.textContent('#count')).toBe('0 字符');
  });
});
