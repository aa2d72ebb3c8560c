// The desktop a scenario runs on: a private X server, the processes the
// scenario starts, and the input tool that answers native GTK dialogs.
//
// The file dialogs are GTK windows of the program itself, not web content,
// so the web driver cannot see them; xdotool drives them as a person would,
// through the X server.

import { execFile, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { waitFor } from './poll.mjs';

const run = promisify(execFile);

const started = [];

// Starts `command` in a process group of its own, remembered so that
// stopAll() can end it and everything it started.
export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'], ...options });
  child.output = '';
  const keep = (chunk) => {
    child.output += chunk.toString();
    if (child.output.length > 200_000) child.output = child.output.slice(-100_000);
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  started.push(child);
  return child;
}

// Ends, newest first, every process group this scenario started. A group
// is signalled even when its first process has ended: what that process
// started may still run.
export async function stopAll() {
  for (const child of started.reverse()) {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      continue; // the whole group is gone
    }
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const ended = await Promise.race([child.exited, new Promise((r) => setTimeout(r, 5000, null))]);
    if (!ended) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
  }
  started.length = 0;
}

// Gives a display to run on: the one the session wrapper provides, or a new
// Xvfb that picks a free display number itself (no race with other tests).
export async function ensureDisplay() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  const server = startProcess('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let written = '';
  server.stdio[3].on('data', (chunk) => { written += chunk.toString(); });
  await waitFor('Xvfb to report its display', () => /\d+\n/.test(written) || server.exitCode !== null);
  if (!/\d+\n/.test(written)) throw new Error(`Xvfb did not start: ${server.output}`);
  process.env.DISPLAY = `:${written.trim()}`;
  return process.env.DISPLAY;
}

export async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { env: process.env, timeout: 20_000 });
  return stdout.trim();
}

// Ids and titles of the mapped top-level windows that have a title.
export async function visibleWindows() {
  let ids;
  try {
    ids = (await xdotool('search', '--onlyvisible', '--name', '.')).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
  const windows = [];
  for (const id of ids) {
    try {
      windows.push({ id, title: await xdotool('getwindowname', id) });
    } catch {
      // closed between the two calls
    }
  }
  return windows;
}

export const MAIN_TITLE = 'Quillmere';

// Whether the window declares itself a dialog (GTK marks its dialogs with
// that window type), whatever its title.
async function isDialog(id) {
  try {
    const { stdout } = await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], { env: process.env, timeout: 20_000 });
    return stdout.includes('_NET_WM_WINDOW_TYPE_DIALOG');
  } catch {
    return false;
  }
}

// Waits for a native dialog to show.
export function waitForDialog(limitMs) {
  return waitFor('a native file dialog', async () => {
    for (const w of await visibleWindows()) {
      if (await isDialog(w.id)) return w;
    }
    return null;
  }, { limitMs });
}

export function waitForDialogGone(dialog) {
  return waitFor(`dialog "${dialog.title}" to close`, async () => {
    const windows = await visibleWindows();
    return !windows.some((w) => w.id === dialog.id);
  });
}

const PYTHON = '/usr/bin/python3'; // Debian's, which has the gi bindings
const tools = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../tools');

// The texts of the editable fields of the open dialog, as assistive
// technology reads them.
export async function dialogFieldTexts() {
  const { stdout } = await run(PYTHON, [path.join(tools, 'dialog_entries.py')], { env: process.env, timeout: 20_000 });
  return JSON.parse(stdout);
}

// The text on the clipboard, as another application reads it, or null.
export async function clipboardText() {
  const { stdout } = await run(PYTHON, [path.join(tools, 'clipboard_text.py')], { env: process.env, timeout: 20_000 });
  return JSON.parse(stdout);
}

// The file-type entries the open dialog offers: the name its filter box
// shows and the items of its list, as assistive technology reads them.
export async function dialogFileTypes() {
  const { stdout } = await run(PYTHON, [path.join(tools, 'accessible_tree.py')], { env: process.env, timeout: 20_000 });
  const objects = stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  return {
    shown: objects.filter((o) => o.role === 'combo box').map((o) => o.name),
    entries: objects.filter((o) => o.role === 'menu item').map((o) => o.name),
  };
}

// Typing into a dialog races with the dialog's own reaction to the first
// key (a leading "/" opens its location field), so each step waits until
// the field shows what was typed so far.
async function typeIntoField(text, expected) {
  await xdotool('type', '--delay', '10', text);
  await waitFor(`the dialog field to read ${JSON.stringify(expected)}`,
    async () => (await dialogFieldTexts()).includes(expected));
}

// Answers the Open dialog with `path`: typing a leading "/" opens the
// dialog's location field; Return accepts. `beforeAccept` runs just before
// Return is pressed (the benchmark starts its clock there).
export async function answerOpenDialog(filePath, { beforeAccept = () => {} } = {}) {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await typeIntoField('/', '/');
  await typeIntoField(filePath.slice(1), filePath);
  beforeAccept();
  await xdotool('key', 'Return');
  await waitForDialogGone(dialog);
  return dialog;
}

// Answers the Save dialog by putting `folder` in front of the suggested name
// that fills its name field, so the suggestion itself is kept.
export async function answerSaveDialogInFolder(folder, suggestedName = 'untitled.md') {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await waitFor('the suggested name', async () => (await dialogFieldTexts()).includes(suggestedName));
  await xdotool('key', 'Home');
  const prefix = folder.endsWith('/') ? folder : `${folder}/`;
  await typeIntoField(prefix, prefix + suggestedName);
  await xdotool('key', 'Return');
  await waitForDialogGone(dialog);
  return dialog;
}

// Cancels the dialog with Escape, pressed again should the dialog not have
// been ready for the first one.
export async function cancelDialog() {
  const dialog = await waitForDialog();
  let lastPress = 0;
  await waitFor(`dialog "${dialog.title}" to close on Escape`, async () => {
    const open = (await visibleWindows()).some((w) => w.id === dialog.id);
    if (open && Date.now() - lastPress > 2000) {
      lastPress = Date.now();
      await xdotool('windowfocus', '--sync', dialog.id);
      await xdotool('key', 'Escape');
    }
    return !open;
  });
  return dialog;
}

async function dialogsTool(...args) {
  const { stdout } = await run(PYTHON, [path.join(tools, 'dialogs.py'), ...args], { env: process.env, timeout: 20_000 });
  return stdout;
}

// Every open dialog as assistive technology reads it: its role, its name
// (the window title), its label texts and its button names.
export async function openDialogs() {
  return JSON.parse(await dialogsTool('list'));
}

// Waits for an open dialog for which `check` holds and gives it.
export function waitForDialogThat(what, check) {
  return waitFor(what, async () => (await openDialogs()).find(check) ?? null);
}

// Clicks the button named `name` in an open dialog, as a screen reader
// user would, once it is there.
export function pressDialogButton(name) {
  return waitFor(`a dialog button "${name}"`, async () => {
    try {
      await dialogsTool('press', name);
      return true;
    } catch {
      return false; // not there yet
    }
  });
}

// The names of the menu items that are showing.
export async function showingMenuItems() {
  return JSON.parse(await dialogsTool('menu'));
}

// Replaces the suggested name in the Save dialog by `filePath` and presses
// Return. The dialog may stay open to ask before replacing a file.
export async function typeSaveName(filePath, suggestedName = 'untitled.md') {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await waitFor('the suggested name', async () => (await dialogFieldTexts()).includes(suggestedName));
  await xdotool('key', 'ctrl+a');
  await xdotool('type', '--delay', '10', filePath);
  // The field may complete an existing name inline, selected, and on a busy
  // machine only after a while: drop each completion that shows, so the name
  // accepted is the one typed.
  await xdotool('key', 'Delete');
  await waitFor(`the name field to read ${JSON.stringify(filePath)}`, async () => {
    const texts = await dialogFieldTexts();
    if (texts.includes(filePath)) return true;
    if (texts.some((text) => text.startsWith(filePath))) await xdotool('key', 'Delete');
    return false;
  });
  await xdotool('key', 'Return');
  return dialog;
}
