// The program from the Debian package, unpacked as dpkg would install it,
// started the way a file manager's "Open With" starts it: with a file. It
// shows that document as Open shows it, or, for a file it cannot open, the
// empty document and why. Its window carries the desktop entry's class and
// the launcher icon from the theme. Watched from outside, through X11 and
// the accessibility bus, as the packaged program has no test hooks.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import { encodeGbk, writeFile } from '../lib/fixtures.mjs';
import { waitFor } from '../lib/poll.mjs';
import { accessibleTree, requestClose, startRelease } from '../lib/release.mjs';
import { scenario } from '../lib/scenario.mjs';

const run = promisify(execFile);
const root = process.env.QUILLMERE_PACKAGE_ROOT;
if (!root) throw new Error('set QUILLMERE_PACKAGE_ROOT to the unpacked package');
const APP_ID = 'com.larkspur.quillmere';
const TEXT = '# 笔记\n\n这是从文件管理器打开的文档，用国标码保存，里面有足够多的汉字，让编码检测能够可靠地判断出它的编码。\n';

function desktopEntry() {
  const text = readFileSync(path.join(root, 'usr/share/applications', `${APP_ID}.desktop`), 'utf8');
  return Object.fromEntries(text.split('\n').filter((l) => l.includes('=')).map((l) => l.split(/=(.*)/s).slice(0, 2)));
}

const byId = (tree, id) => tree.find((n) => n.attributes.id === id);
const shown = (node) => (node ? node.text ?? node.name : undefined);

// Starts the packaged program with `args` in `cwd`, with its own share folder
// first in the data path, as an installed program finds its icons.
async function startPackaged(args, cwd) {
  return startRelease({
    program: path.join(root, 'usr/bin/quillmere'),
    args,
    cwd,
    env: { XDG_DATA_DIRS: `${path.join(root, 'usr/share')}:/usr/share` },
  });
}

async function closeAndWait({ program, windowId }) {
  await requestClose(windowId);
  await waitFor('the program to end', () => program.exitCode !== null || program.signalCode !== null);
  assert.equal(program.exitCode, 0);
}

await scenario('open with: the packaged program', async ({ folder }) => {
  const entry = desktopEntry();
  writeFile(folder, '笔记.txt', encodeGbk(TEXT));
  const absolute = path.join(folder, '笔记.txt');

  // A relative name, as a terminal user gives it, taken from the current folder.
  const opened = await startPackaged(['笔记.txt'], folder);
  // The preview's renderer comes in after the first paint, so the document's
  // render may follow its label: the tree is read once a heading is in it.
  const tree = await waitFor('the document in the window', async () => {
    const nodes = await accessibleTree();
    const rendered = nodes.some((n) => n.role === 'heading');
    return shown(byId(nodes, 'file-label')) === absolute && rendered ? nodes : null;
  });
  assert.equal(shown(byId(tree, 'toggle')), '编辑', 'read mode, as after Open');
  assert.equal(shown(byId(tree, 'status')), '就绪');
  assert.ok(tree.some((n) => (n.text ?? '').includes('从文件管理器打开的文档')),
    'the preview shows the decoded text');
  assert.ok(tree.some((n) => n.role === 'heading' && shown(n)?.includes('笔记')), 'rendered Markdown');

  // The desktop pairs the window with the entry by its class, and the
  // window's icon comes from the theme in more sizes than the built-in one.
  const { stdout: wmClass } = await run('xprop', ['-id', opened.windowId, 'WM_CLASS']);
  assert.match(wmClass, new RegExp(`= "${entry.StartupWMClass}", "${entry.StartupWMClass}"`));
  assert.equal(entry.StartupWMClass, APP_ID);
  const { stdout: icons } = await run('xprop', ['-id', opened.windowId, '_NET_WM_ICON'],
    { maxBuffer: 64 * 1024 * 1024 });
  const sizes = [...icons.matchAll(/Icon \((\d+) x \d+\)/g)].map((m) => Number(m[1]));
  assert.ok(Math.max(...sizes) >= 48, `large window icons: ${sizes}`);
  await closeAndWait(opened);

  // A file that is not there: the empty document, and the reason.
  const missing = await startPackaged([path.join(folder, 'gone.md')], folder);
  const after = await waitFor('the failure in the status line', async () => {
    const nodes = await accessibleTree();
    return shown(byId(nodes, 'status'))?.startsWith('打开失败：') ? nodes : null;
  });
  assert.equal(shown(byId(after, 'status')), '打开失败：No such file or directory (os error 2)');
  assert.equal(shown(byId(after, 'file-label')), '未打开文件');
  assert.equal(shown(byId(after, 'toggle')), '阅读');
  assert.equal(shown(byId(after, 'count')), '0 字符');
  await closeAndWait(missing);
});
