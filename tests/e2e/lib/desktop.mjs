// The desktop a scenario runs on: a private X server, the processes the
// scenario starts, and the input tool that answers native GTK dialogs.
//
// The file dialogs are GTK windows of the program itself, not web content,
// so the web driver cannot see them; xdotool drives them as a person would,
// through the X server.

import { execFile, spawn } from 'node:child_process';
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

// Ends, newest first, every process group this scenario started.
export async function stopAll() {
  for (const child of started.reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      continue;
    }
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

// Waits for a native dialog: a visible titled window other than the main one.
export function waitForDialog(limitMs) {
  return waitFor('a native file dialog', async () => {
    const windows = await visibleWindows();
    return windows.find((w) => w.title && w.title !== MAIN_TITLE);
  }, { limitMs });
}

export function waitForDialogGone(dialog) {
  return waitFor(`dialog "${dialog.title}" to close`, async () => {
    const windows = await visibleWindows();
    return !windows.some((w) => w.id === dialog.id);
  });
}

// Answers the open dialog with `path`: typing a leading "/" opens the
// dialog's location field; Return accepts. `beforeAccept` runs just before
// Return is pressed (the benchmark starts its clock there).
export async function answerOpenDialog(path, { beforeAccept = () => {} } = {}) {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await xdotool('type', '--delay', '15', path);
  beforeAccept();
  await xdotool('key', 'Return');
  await waitForDialogGone(dialog);
  return dialog;
}

// Answers the Save dialog by putting `folder` in front of the suggested name
// that fills its name field, so the suggestion itself is kept.
export async function answerSaveDialogInFolder(folder) {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await xdotool('key', 'Home');
  await xdotool('type', '--delay', '15', folder.endsWith('/') ? folder : `${folder}/`);
  await xdotool('key', 'Return');
  await waitForDialogGone(dialog);
  return dialog;
}

export async function cancelDialog() {
  const dialog = await waitForDialog();
  await xdotool('windowfocus', '--sync', dialog.id);
  await xdotool('key', 'Escape');
  await waitForDialogGone(dialog);
  return dialog;
}
