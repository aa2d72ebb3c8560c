// The release program's window: title, size, minimum size, and exit status
// 0 when the window is closed with unsaved text in the editor.
//
//   node window_test.mjs <quillmere> <close_window helper>
import { spawn, spawnSync } from 'node:child_process';
import { check, equal, findWindow, waitFor, windowSize } from './driver.mjs';

const [program, closeWindow] = process.argv.slice(2);
const app = spawn(program, [], { stdio: ['ignore', 'inherit', 'inherit'] });
const exited = new Promise((resolve) => app.on('exit', (code, signal) => resolve({ code, signal })));

const id = await waitFor(() => findWindow('Quillmere'), 'a window titled Quillmere');
check(true, 'one window titled Quillmere appears');
equal(windowSize(id), { width: 1180, height: 780 }, 'the window opens at 1180 x 780');

spawnSync('xdotool', ['windowsize', id, '400', '300']);
await waitFor(() => {
  const size = windowSize(id);
  return size.width === 720 && size.height === 480;
}, 'the window to hold its minimum size');
check(true, 'the window refuses to shrink below 720 x 480');

spawnSync('xdotool', ['windowsize', id, '1400', '1000']);
await waitFor(() => windowSize(id).width === 1400, 'the window to grow');
check(true, 'the window grows without an upper limit');

// Unsaved text does not hold the window open.
spawnSync('xdotool', ['windowactivate', '--sync', id]);
spawnSync('xdotool', ['type', '--window', id, 'unsaved words']);
spawnSync(closeWindow, [id]);
const { code, signal } = await Promise.race([
  exited,
  new Promise((resolve) => setTimeout(() => resolve({ code: 'still running' }), 60000)),
]);
if (code === 'still running') app.kill();
equal({ code, signal }, { code: 0, signal: null }, 'closing the window ends the process with status 0');
