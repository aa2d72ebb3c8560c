// The served page runs no inline script and no string evaluated as code, and
// a web link in the preview does not take the window away from the editor.

import assert from 'node:assert/strict';

import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

const PAGE_URL = 'quillmere://localhost/index.html';

await scenario('page security', async ({ startApp }) => {
  const app = await startApp();

  const evaluated = await app.session.execute(`
    const outcome = {};
    try { outcome.eval = String(eval('1 + 1')); } catch (e) { outcome.eval = e.name; }
    try { outcome.fn = String(new Function('return 2')()); } catch (e) { outcome.fn = e.name; }
    return outcome;`);
  assert.deepEqual(evaluated, { eval: 'EvalError', fn: 'EvalError' });

  await app.session.execute(`
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.effectiveDirective));
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.body.appendChild(script);`);
  const violations = await waitFor('a content-security-policy violation report', async () => {
    const list = await app.session.execute('return window.violations;');
    return list.length > 0 ? list : null;
  });
  assert.ok(violations.some((d) => d.startsWith('script-src')), `violations: ${violations}`);
  assert.equal(await app.session.execute('return window.inlineRan === true;'), false);

  // A web link in read mode: clicking it leaves the window on the editor page.
  await app.setEditorText('[外部链接](https://example.invalid/page)\n');
  await app.click('#toggle');
  await app.waitForView('the rendered link', (v) => v.previewHtml.includes('href="https://example.invalid/page"'));
  await app.session.execute('window.stillHere = "yes";');
  await app.click('#preview a');
  // A native round trip after the click: once the Open dialog shows, the
  // window has dealt with the click's navigation request.
  await app.cancelDialogOf(() => app.click('#open'));
  assert.equal(await app.session.url(), PAGE_URL);
  assert.equal(await app.session.execute('return window.stillHere;'), 'yes', 'the page was not reloaded');
});

