// Links in the preview never take the window away from the editor: a link
// to a local document goes to the desktop's handler for it (here a recorder
// registered in private XDG folders), and links to anything else do nothing.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { writeFile } from '../lib/fixtures.mjs';
import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

const TYPES = ['text/markdown', 'text/x-markdown', 'text/plain'];

// A desktop handler for documents that writes each file it is given to
// `record`, one a line.
function registerRecorder(folder, record) {
  const data = path.join(folder, 'xdg-data');
  const config = path.join(folder, 'xdg-config');
  mkdirSync(path.join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  const script = path.join(folder, 'record-open.sh');
  writeFileSync(script, `#!/bin/sh\nfor file in "$@"; do printf '%s\\n' "$file" >> '${record}'; done\n`);
  chmodSync(script, 0o755);
  writeFileSync(path.join(data, 'applications', 'quillmere-test-recorder.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Recorder', `Exec=${script} %f`,
    `MimeType=${TYPES.join(';')};`, 'NoDisplay=true', '',
  ].join('\n'));
  writeFileSync(path.join(config, 'mimeapps.list'), [
    '[Default Applications]', ...TYPES.map((type) => `${type}=quillmere-test-recorder.desktop`), '',
  ].join('\n'));
  process.env.XDG_DATA_HOME = data;
  process.env.XDG_CONFIG_HOME = config;
}

await scenario('preview links', async ({ folder, startApp }) => {
  const record = path.join(folder, 'opened.txt');
  registerRecorder(folder, record);
  const chapter = writeFile(folder, 'chapter2.md', Buffer.from('# 第二章\n'));
  writeFile(folder, 'run.sh', Buffer.from('#!/bin/sh\n'));
  const doc = writeFile(folder, 'doc.md', Buffer.from([
    '[x](quillmere://localhost/index.html)', '[gone](gone.md)', '[script](run.sh)',
    '[next](chapter2.md)',
  ].join('\n\n') + '\n'));

  const app = await startApp();
  await app.openThroughDialog(doc);
  await app.waitForView('the document shown', (v) => v.fileLabel === doc);
  await app.click('#toggle');
  await app.type('改');
  await app.click('#toggle');
  const before = await app.waitForView('read mode with unsaved text',
    (v) => v.fileLabel === `${doc} *` && !v.previewHidden);
  await app.session.execute('window.stillHere = "yes";');

  for (const n of [1, 2, 3, 4]) await app.click(`#preview p:nth-of-type(${n}) a`);
  const opened = await waitFor('the desktop handler to record chapter2.md',
    () => existsSync(record) && readFileSync(record, 'utf8'));
  assert.equal(opened, `${chapter}\n`, 'only the existing document was handed over');

  // A native round trip: once the Open dialog shows, every click before it
  // has been dealt with.
  await app.cancelDialogOf(() => app.click('#open'));
  assert.deepEqual(await app.view(), before, 'editor, text, marker and mode are as they were');
  assert.equal(await app.session.execute('return window.stillHere;'), 'yes', 'the page was not reloaded');
  assert.equal(readFileSync(record, 'utf8'), `${chapter}\n`);
});
