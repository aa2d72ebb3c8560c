// The context menu of the window offers what an editor needs and nothing
// that reloads, navigates, opens a window, downloads or inspects: any of
// those could take the page and its unsaved text away.

import assert from 'node:assert/strict';

import { MAIN_TITLE, showingMenuItems, visibleWindows, xdotool } from '../lib/desktop.mjs';
import { waitFor } from '../lib/poll.mjs';
import { scenario } from '../lib/scenario.mjs';

const FORBIDDEN = /back|forward|stop|reload|open|window|download|inspect|save/i;

await scenario('context menu', async ({ startApp }) => {
  const app = await startApp();
  const main = await waitFor('the main window', async () =>
    (await visibleWindows()).find((w) => w.title === MAIN_TITLE));

  // Clicks `button` at the start of the element `selector` (its middle
  // height), in window pixels, `times` times.
  const clickOn = async (selector, button, times = 1) => {
    const { x, y } = await app.session.execute(`
      const box = document.querySelector(arguments[0]).getBoundingClientRect();
      return { x: Math.round(box.left + Math.min(box.width / 2, 20)), y: Math.round(box.top + box.height / 2) };`,
    selector);
    await xdotool('mousemove', '--window', main.id, String(x), String(y));
    await xdotool('click', '--repeat', String(times), button);
  };
  const rightClick = (selector) => clickOn(selector, '3');
  // The items of the menu that shows, once there is one; then closes it.
  const menuItems = async (what) => {
    const items = await waitFor(what, async () => {
      const shown = await showingMenuItems();
      return shown.length > 0 ? shown : null;
    });
    await xdotool('key', 'Escape');
    await waitFor('the menu to close', async () => (await showingMenuItems()).length === 0);
    return items;
  };

  await app.setEditorText('普通的一段文字。\n\n[链接](https://example.invalid/page)\n');
  await app.click('#toggle');
  await app.waitForView('the rendered link', (v) => v.previewHtml.includes('<a href='));

  // Plain text: nothing the menu could offer is kept, so no menu shows. Had
  // one shown, it would take the next right-click and no link menu would
  // follow.
  await rightClick('#preview p');
  await rightClick('#preview a');
  const onLink = await menuItems('the menu of a link');
  assert.ok(onLink.some((name) => /link/i.test(name)), `copying the link is offered: ${onLink}`);
  assert.ok(onLink.every((name) => !FORBIDDEN.test(name)), `link menu: ${onLink}`);

  // A word selected by a double click, then the menu on it.
  await clickOn('#preview p', '1', 2);
  await waitFor('a selection', () => app.session.execute('return String(getSelection()).length > 0;'));
  await rightClick('#preview p');
  const onSelection = await menuItems('the menu of selected text');
  assert.ok(onSelection.includes('Copy'), `copying is offered: ${onSelection}`);
  assert.ok(onSelection.every((name) => !FORBIDDEN.test(name)), `text menu: ${onSelection}`);

  await app.click('#toggle');
  await app.waitForView('edit mode', (v) => !v.editorHidden);
  await rightClick('#editor');
  const inEditor = await menuItems('the menu of the editor');
  assert.ok(inEditor.includes('Paste') && inEditor.includes('Select All'), `editor menu: ${inEditor}`);
  assert.ok(inEditor.every((name) => !FORBIDDEN.test(name)), `editor menu: ${inEditor}`);
  console.log(`menus: link ${JSON.stringify(onLink)}; text ${JSON.stringify(onSelection)}; editor ${JSON.stringify(inEditor)}`);

  const view = await app.view();
  assert.equal(view.url, 'quillmere://localhost/index.html');
});
