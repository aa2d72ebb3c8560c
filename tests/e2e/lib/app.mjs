// Starts the automation-enabled program through WebKitWebDriver and reads
// back what its window shows.

import { existsSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { readPageView } from '../../../web/test/page-view.js';
import {
  answerOpenDialog, answerSaveDialogInFolder, cancelDialog, pressDialogButton, startProcess, waitForDialogThat,
} from './desktop.mjs';
import { waitFor } from './poll.mjs';
import { Keys, Session, driverReady } from './webdriver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '../../..');

function programPath(variable, name) {
  const fromBuild = process.env[variable];
  if (fromBuild) return fromBuild;
  for (const dir of ['build-e2e', 'build']) {
    const candidate = path.join(repoRoot, dir, name);
    if (existsSync(candidate)) return candidate;
  }
  throw new Error(`set ${variable} to the ${name} executable`);
}

export const testProgram = () => programPath('QUILLMERE_TEST_PROGRAM', 'quillmere-test');
export const releaseProgram = () => programPath('QUILLMERE_PROGRAM', 'quillmere');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The editor's text is read and written only here: as the `editor` field of
// the view (readPageView), and by type and setEditorText. The editor offers
// drivers its text as its root's `value`; keys go to the editable element
// inside it.
const EDITABLE = '#editor [contenteditable]';

// What the window shows, read in one go (the page tests read the same).
const READ_VIEW = `return (${readPageView})();`;

// The editor's text as page-side script, for code that must time the
// page's own work inside the page (benchmarks). Kept beside the other editor
// access so another editor changes it here.
export const pageEditor = {
  text: "document.querySelector('#editor').value",
  setText: (expression) => `document.querySelector('#editor').value = ${expression};`,
};

export class App {
  constructor(session, driver) {
    this.session = session;
    this.driver = driver;
  }

  // Starts a driver on a free port and the program through it, then waits
  // for the page to be written. `args` go to the program after its own
  // --automation (a file to open, as "Open With" gives one).
  static async start({ args = [] } = {}) {
    const port = await freePort();
    const driver = startProcess('WebKitWebDriver', [`--port=${port}`, '--replace-on-new-session']);
    const baseUrl = `http://127.0.0.1:${port}`;
    await waitFor('WebKitWebDriver to listen', () => driverReady(baseUrl));
    const session = await Session.create(baseUrl, {
      'webkitgtk:browserOptions': { binary: testProgram(), args: ['--automation', ...args] },
    });
    const app = new App(session, driver);
    await waitFor('the page to show its toolbar', () => app.session.execute(
      "return document.querySelector('#file-label') !== null && document.querySelector('#count') !== null;"));
    return app;
  }

  view() {
    return this.session.execute(READ_VIEW);
  }

  // Waits until `check(view)` holds and gives that view.
  async waitForView(what, check, options) {
    let seen;
    await waitFor(what, async () => {
      seen = await this.view();
      return check(seen);
    }, options);
    return seen;
  }

  // Waits until read mode shows a render that has placed its last block.
  waitForPreview(what, check = () => true, options) {
    return this.waitForView(what, (v) => !v.previewHidden && !v.previewBusy && check(v), options);
  }

  click(selector) {
    return this.session.click(selector);
  }

  // Types into the editor with the driver's keyboard; the caret goes after
  // the text first unless the editor holds the focus.
  type(text) {
    return this.session.type(EDITABLE, text);
  }

  // Puts text the driver's keyboard cannot type (line breaks, emoji) into
  // the editor as one edit, as typing would.
  setEditorText(text) {
    return this.session.execute("document.querySelector('#editor').value = arguments[0];", text);
  }

  editorHasFocus() {
    return this.session.execute("return document.querySelector('#editor').contains(document.activeElement);");
  }

  pressSaveShortcut() {
    return this.session.chord(Keys.CONTROL, 's');
  }

  // Starts an action that shows a native dialog, lets `answer` handle the
  // dialog, then waits for the action's own request to finish. The driver
  // may or may not answer the click before the dialog closes.
  async withDialog(action, answer) {
    const acting = action();
    acting.catch(() => {}); // awaited below
    const dialog = await answer();
    await acting;
    return dialog;
  }

  // Answers the question New and Open ask while the editor holds unsaved
  // text: "保存", "不保存" or "取消".
  async answerSaveChanges(button) {
    await waitForDialogThat('the question about unsaved text',
      (d) => d.labels.some((l) => l.startsWith('是否保存对')));
    await pressDialogButton(button);
  }

  // `dropUnsaved`: the editor holds unsaved text, let go first ("不保存").
  openThroughDialog(filePath, options = {}) {
    return this.withDialog(() => this.click('#open'), async () => {
      if (options.dropUnsaved) await this.answerSaveChanges('不保存');
      return answerOpenDialog(filePath, options);
    });
  }

  saveThroughDialogInFolder(folder, trigger = () => this.click('#save')) {
    return this.withDialog(trigger, () => answerSaveDialogInFolder(folder));
  }

  cancelDialogOf(trigger, { dropUnsaved = false } = {}) {
    return this.withDialog(trigger, async () => {
      if (dropUnsaved) await this.answerSaveChanges('不保存');
      return cancelDialog();
    });
  }

  async quit() {
    try {
      await this.session.close();
    } catch {
      // the program may already be gone; stopAll ends the rest
    }
  }
}
