// The test program's window driven through WebDriver: the page's bands, the
// host bridge's answers, the access-control edge cases, one dialog at a
// time, and links that leave the window where it is.
//
//   node page_test.mjs <quillmere-test>
import { spawnSync } from 'node:child_process';
import { Session, check, equal, waitFor } from './driver.mjs';

const session = await Session.start(process.argv[2]);
try {
  await waitFor(() => session.execute('return !!document.querySelector("footer")'), 'the page');
  equal(await session.command('GET', '/url'), 'quillmere://localhost/index.html', 'the start page');
  equal(await session.command('GET', '/title'), 'Quillmere', 'the document title');
  equal(
    await session.execute(`return {
      toolbar: !!document.querySelector('header.toolbar'),
      footer: !!document.querySelector('footer'),
      editor: document.getElementById('editor').value,
      origin: location.origin }`),
    { toolbar: true, footer: true, editor: '', origin: 'quillmere://localhost' },
    'toolbar, footer and an empty editor on the app origin');

  // Every call settles: [outcome, value].
  const call = (name, args) =>
    session.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.quillmereHost.invoke(arguments[0], arguments[1]).then(
         (value) => done(['resolved', value]), (error) => done(['rejected', error]));`,
      [name, args]);

  const rows = [
    ['unknown command', 'close_document', {}, ['rejected', 'command close_document not found']],
    ['letter case', 'Open_document', {}, ['rejected', 'command Open_document not found']],
    ['missing member', 'read_image_data', {},
      ['rejected', 'invalid args `path` for command `read_image_data`: missing required key path']],
    ['null for a required string', 'read_image_data', { path: null },
      ['rejected', 'invalid args `path` for command `read_image_data`: invalid type: null, expected a string']],
    ['first failing member', 'save_document', { path: 7 },
      ['rejected', 'invalid args `path` for command `save_document`: invalid type: integer, expected a string']],
    ['window query allowed', 'window.title', {}, ['resolved', 'Quillmere']],
    ['window size query', 'window.inner_size', {}, ['resolved', { width: 1180, height: 780 }]],
    ['window change refused', 'window.set_title', { value: 'x' },
      ['rejected', 'command window.set_title not allowed for this window and origin']],
    ['confirm refused', 'dialog.confirm', { message: 'sure?' },
      ['rejected', 'command dialog.confirm not allowed for this window and origin']],
    ['granted, not implemented here', 'tray.new', {},
      ['rejected', 'command tray.new not found (not supported on this platform)']],
  ];
  for (const [row, name, args, expected] of rows) equal(await call(name, args), expected, row);

  // Malformed calls built inside the page, where the driver cannot alter them.
  const malformed = await session.executeAsync(
    `const done = arguments[0];
     const settle = (name, args) => window.quillmereHost.invoke(name, args).then(
       (value) => ['resolved', value], (error) => ['rejected', error]);
     Promise.all([
       settle('read_image_data', { path: '/tmp/a' + String.fromCharCode(0xD800) + '.png' }),
       settle('read_image_data', [1]),
       settle('read_image_data', { path: 'x'.repeat(20000000) }),
     ]).then(done);`);
  equal(malformed, [
    ['rejected', 'bridge message is not a JSON object'],
    ['rejected', 'invalid args `args` for command `read_image_data`: invalid type: sequence, expected a map'],
    ['rejected', '图片路径必须是绝对路径'],
  ], 'an unpaired surrogate, non-object arguments and a huge argument are rejected');

  const refused = await session.executeAsync(
    `const done = arguments[0];
     window.confirm('sure?').then((v) => done(['resolved', v]), (e) => done(['rejected', e]));`);
  equal(refused, ['rejected', 'command dialog.confirm not allowed for this window and origin'],
    'window.confirm becomes a refused service call');
  equal(await session.execute('return document.title'), 'Quillmere', 'the title did not change');

  // Dialogs: start calls, then answer each dialog as it appears.
  const visibleWindows = () =>
    spawnSync('xdotool', ['search', '--onlyvisible', '--class', 'quillmere'], { encoding: 'utf8' })
      .stdout.split('\n').filter(Boolean);
  const mainWindows = visibleWindows();
  const dismissDialog = async (what) => {
    const dialog = await waitFor(
      () => visibleWindows().find((id) => !mainWindows.includes(id)), what);
    spawnSync('xdotool', ['windowfocus', '--sync', dialog]);
    spawnSync('xdotool', ['key', '--clearmodifiers', 'Escape']);
    await waitFor(() => !visibleWindows().includes(dialog), `${what} to close`);
    return dialog;
  };
  const start = (name, args, slot) =>
    session.execute(
      `window.__results = window.__results || {};
       window.quillmereHost.invoke(arguments[0], arguments[1]).then(
         (v) => { window.__results[arguments[2]] = ['resolved', v]; },
         (e) => { window.__results[arguments[2]] = ['rejected', e]; });`,
      [name, args, slot]);
  const result = (slot) =>
    waitFor(() => session.execute('return (window.__results || {})[arguments[0]]', [slot]),
      `the answer of ${slot}`);

  await start('dialog.message', { message: 'Hello' }, 'message');
  await dismissDialog('the message box');
  equal(await result('message'), ['resolved', null], 'the message box is let through');

  await start('dialog.open', {}, 'first');
  await start('dialog.open', {}, 'second');
  await dismissDialog('the first Open dialog');
  check(true, 'the first Open dialog was let through');
  // The second call waited for the first and gets a dialog of its own now.
  equal(await result('first'), ['resolved', null], 'a cancelled Open dialog answers null');
  await dismissDialog('the second Open dialog');
  equal(await result('second'), ['resolved', null], 'the queued call ran after the first');

  // Links to the web go to the system, never into the window.
  await session.execute(`
    for (const [id, href, target] of [['web', 'https://example.com/', ''],
                                      ['blank', 'https://example.com/b', '_blank'],
                                      ['file', 'file:///etc/hostname', '']]) {
      const a = document.createElement('a');
      a.id = id; a.href = href; if (target) a.target = target; a.textContent = id;
      document.body.append(a);
    }`);
  for (const id of ['web', 'blank', 'file']) {
    await session.execute('document.getElementById(arguments[0]).click()', [id]);
  }
  await session.execute('location.href = "https://example.com/script"');
  equal(await session.command('GET', '/url'), 'quillmere://localhost/index.html',
    'links and scripted navigation leave the window on its page');
  equal(await session.execute('return !!document.getElementById("web")'), true,
    'the page was not reloaded');
} finally {
  await session.end();
}
