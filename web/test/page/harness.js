// Real parts for page tests: the built page served from disk with the shell's
// content-security policy, Debian's chromium, and a stand-in for the host
// bridge that records every call and answers when the test says so.
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { readPageView } from '../page-view.js';

// The page's benchmark (web/bench/page-bench.mjs) uses this file outside
// Vitest, where Vitest's hooks cannot load: only pageSuite needs them.
const vitest = process.env.VITEST ? await import('vitest') : null;

export const CONTENT_SECURITY_POLICY =
  "default-src 'self'; img-src 'self' data: asset: https://asset.localhost; style-src 'self' 'unsafe-inline'; script-src 'self'";

const WEB_DIR = resolve(fileURLToPath(new URL('../..', import.meta.url)));

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

// The folder of the built page: QUILLMERE_DIST_DIR when the build tree gives
// one, otherwise a fresh build into a temporary folder.
export async function builtPage() {
  if (process.env.QUILLMERE_DIST_DIR) {
    return { dir: process.env.QUILLMERE_DIST_DIR, dispose: async () => {} };
  }
  const { build } = await import('vite');
  const dir = await mkdtemp(join(tmpdir(), 'quillmere-dist-'));
  await build({ root: WEB_DIR, logLevel: 'warn', build: { outDir: dir, emptyOutDir: true } });
  return { dir, dispose: () => rm(dir, { recursive: true, force: true }) };
}

// Serves `dir` on the loopback address; resolves with { origin, release,
// close }. `extra` maps further paths to script texts that tests load from
// the origin. Requests whose path matches `hold` wait until `release()`, so
// a test sees the page before a late script is in.
export function serve(dir, { policy = CONTENT_SECURITY_POLICY, extra = {}, hold = null } = {}) {
  const root = resolve(dir);
  let gate;
  const closeGate = () => {
    let open;
    gate = new Promise((resolveGate) => { open = resolveGate; });
    gate.open = open;
  };
  closeGate();
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (hold?.test(path)) await gate;
    if (Object.hasOwn(extra, path)) {
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES['.js'], 'Content-Security-Policy': policy }).end(extra[path]);
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      const headers = { 'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' };
      if (policy) headers['Content-Security-Policy'] = policy;
      response.writeHead(200, headers).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolveServer) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolveServer({
        origin: `http://127.0.0.1:${port}`,
        // Lets the held requests through; later ones are held again.
        release: () => {
          gate.open();
          closeGate();
        },
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Debian's chromium with a fresh profile; resolves with { context, close }.
export async function launchChromium() {
  const profile = await mkdtemp(join(tmpdir(), 'quillmere-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1180, height: 780 },
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Installed before the page's script. Every call is recorded; a call is
// answered by a rule in `__host.rules` if one is set for its command, else it
// waits in `__host.pending` until the test settles it. The page's start-up
// question for a file the program was started with is answered null, as by
// a program started without one, and only counted in `__host.launchCalls`;
// with `holdLaunch` it is recorded and waits like any other call. The
// draft reports (`update_draft`) and the start-up question for a draft
// (`take_draft`, answered with `draft`, null by default) are answered at
// once and kept apart in `__host.draftCalls`. The question New and Open
// ask about unsaved text (`ask_save_changes`) is answered with
// `__host.saveChangesAnswer` ("discard" unless a test sets another) and
// kept in `__host.questions`.
function installHostDouble({ holdLaunch = false, draft = null } = {}) {
  const host = {
    calls: [], pending: [], rules: {}, launchCalls: 0, draftCalls: [], questions: [], saveChangesAnswer: 'discard',
  };
  window.__host = host;
  window.quillmereHost = {
    invoke(name, args, options) {
      if (name === 'take_draft' || name === 'update_draft') {
        host.draftCalls.push({ name, args: JSON.parse(JSON.stringify(args ?? null)) });
        return Promise.resolve(name === 'take_draft' ? { document: draft } : { accepted: true });
      }
      if (name === 'ask_save_changes' && !host.rules[name]) {
        host.questions.push(JSON.parse(JSON.stringify(args ?? null)));
        return Promise.resolve(host.saveChangesAnswer);
      }
      if (name === 'take_launch_document' && !holdLaunch) {
        host.launchCalls += 1;
        return Promise.resolve(null);
      }
      return new Promise((resolveCall, rejectCall) => {
        const call = {
          name,
          args: JSON.parse(JSON.stringify(args ?? null)),
          hasOptions: options !== undefined,
          resolve: resolveCall,
          reject: rejectCall,
        };
        host.calls.push(call);
        const rule = host.rules[name];
        if (rule) rule(call);
        else host.pending.push(call);
      });
    },
  };
}

// Opens the page; with `host` false the bridge is absent, as in a browser.
// `holdLaunch` leaves the start-up question for the test to settle.
export async function openPage(context, origin, { host = true, holdLaunch = false, draft = null } = {}) {
  const page = await context.newPage();
  const problems = [];
  // Uncaught exceptions and unhandled rejections; failed resource loads
  // (images the policy refuses, a missing favicon) are not faults.
  page.on('pageerror', (error) => problems.push(error.message));
  if (host) await page.addInitScript(installHostDouble, { holdLaunch, draft });
  // The page's script has run by DOMContentLoaded; the load event may wait
  // for the renderer, which a test can hold back.
  await page.goto(origin + '/', { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#editor');
  return { page, problems };
}

// The calls recorded so far, without their settle functions.
export function calls(page) {
  return page.evaluate(() => window.__host.calls.map(({ name, args, hasOptions }) => ({ name, args, hasOptions })));
}

// Waits until `count` calls are pending and settles the one at `index`
// (in order of arrival among those still pending).
export async function settle(page, { index = 0, outcome, value }) {
  await page.waitForFunction((wanted) => window.__host.pending.length > wanted, index);
  await page.evaluate(
    ([i, how, answer]) => {
      const [call] = window.__host.pending.splice(i, 1);
      call[how](answer);
    },
    [index, outcome, value],
  );
}

export const resolveNext = (page, value, index = 0) => settle(page, { index, outcome: 'resolve', value });
export const rejectNext = (page, value, index = 0) => settle(page, { index, outcome: 'reject', value });

// The editor's text is read and written only through the helpers below and
// the `editor` field of pageView, so a change of editor component is
// met here. The editor offers drivers its text as the root's `value`; its
// focusable, editable element sits inside the root.
const EDITABLE = '#editor [contenteditable]';

// Gives the editor the focus, its caret where it was.
export function focusEditor(page) {
  return page.focus(EDITABLE);
}

// Replaces the editor's whole text, as an edit, and leaves the focus in it.
export async function setEditorText(page, text) {
  await focusEditor(page);
  await page.evaluate((value) => { document.getElementById('editor').value = value; }, text);
}

// Types with the keyboard into the editor where its caret is.
export async function typeInEditor(page, text) {
  await focusEditor(page);
  await page.keyboard.type(text);
}

export function editorHasFocus(page) {
  return page.evaluate(() => document.getElementById('editor').contains(document.activeElement));
}

// What the editor tells the engine about itself: whether it is a text
// entry, its name, its placeholder and its spell checking.
export function editorFacts(page) {
  return page.evaluate((selector) => {
    const input = document.querySelector(selector);
    return {
      role: input.getAttribute('role'),
      multiline: input.getAttribute('aria-multiline'),
      name: input.getAttribute('aria-label'),
      placeholder: input.getAttribute('aria-placeholder'),
      spellcheck: input.getAttribute('spellcheck'),
      shownPlaceholder: Array.from(document.querySelectorAll('#editor [aria-hidden="true"]'))
        .find((node) => node.checkVisibility() && node.textContent !== '')?.textContent ?? null,
    };
  }, EDITABLE);
}

// What the user sees, in one object, for before/after comparisons; the
// window tests read the same view.
export function pageView(page) {
  return page.evaluate(readPageView);
}

// Waits until the preview's render has placed its last block.
export function previewRendered(page) {
  return page.waitForFunction(
    () => !document.getElementById('preview').hasAttribute('aria-busy'), null, { timeout: 240_000, polling: 100 });
}

// How far the preview's heading `name` (an h2, by its text) lies below the
// top of the view, or null while it is not placed.
export function previewHeadingTop(page, name) {
  return page.evaluate((wanted) => {
    const preview = document.getElementById('preview');
    const heading = [...preview.querySelectorAll('h2')].find((h) => h.textContent === wanted);
    return heading ? heading.getBoundingClientRect().top - preview.getBoundingClientRect().top : null;
  }, name);
}

// Scrolls the preview so its placed heading `name` lies `offset` px below
// the top of the view.
export function scrollHeadingTo(page, name, offset) {
  return page.evaluate(([wanted, below]) => {
    const preview = document.getElementById('preview');
    const heading = [...preview.querySelectorAll('h2')].find((h) => h.textContent === wanted);
    preview.scrollTop += heading.getBoundingClientRect().top - preview.getBoundingClientRect().top - below;
  }, [name, offset]);
}

// Select-all in read mode and a copy, as Control+A and Control+C do; gives
// what the page itself put on the clipboard ({ html, text }), or null where
// the engine's own copy holds.
export function copyFromPreview(page) {
  return page.evaluate(() => {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', ctrlKey: true, bubbles: true }));
    let copied = null;
    const take = (event) => {
      const html = event.clipboardData.getData('text/html');
      if (html) copied = { html, text: event.clipboardData.getData('text/plain') };
    };
    window.addEventListener('copy', take);
    document.execCommand('copy');
    window.removeEventListener('copy', take);
    return copied;
  });
}

// Lets pending promise reactions and a frame run, so "nothing happened" is
// checked after the page had its chance.
export function settled(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
}

// One built page, server and browser for a test file, and a fresh page per
// test. After each test the page closes; a script error or an unhandled
// rejection it met fails that test, since failures are said on the page.
// `origin()` is the server's address, for tests that fetch from it;
// `release()` lets the requests held by `hold` (see serve) through.
export function pageSuite({ extra, hold } = {}) {
  let dist;
  let server;
  let browser;
  let current;
  const { afterAll, afterEach, beforeAll, expect } = vitest;
  beforeAll(async () => {
    dist = await builtPage();
    server = await serve(dist.dir, { extra, hold });
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
    await dist?.dispose();
  });
  afterEach(async () => {
    if (!current) return;
    const { page, problems } = current;
    current = undefined;
    server.release();
    await page.close();
    expect(problems).toEqual([]);
  });
  return {
    origin: () => server.origin,
    release: () => server.release(),
    async start(options) {
      current = await openPage(browser.context, server.origin, options);
      return current.page;
    },
  };
}
