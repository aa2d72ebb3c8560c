// The toolbar and footer of the release program, found by assistive
// technology through the accessibility tree.

import assert from 'node:assert/strict';

import { waitFor } from '../lib/poll.mjs';
import { accessibleTree, startRelease } from '../lib/release.mjs';
import { scenario } from '../lib/scenario.mjs';

const BUTTONS = [
  { id: 'new', name: '新建' },
  { id: 'open', name: '打开' },
  { id: 'save', name: '保存' },
  { id: 'toggle', name: '阅读' },
];

// A short text is exposed either as an object of its own (its name or its
// text) or as a piece of the text of the landmark that holds it.
function exposesText(tree, id, landmarkRole, expected) {
  const own = tree.find((n) => n.attributes.id === id);
  if (own) return own.name === expected || own.text === expected;
  const landmark = tree.find((n) => n.attributes['xml-roles'] === landmarkRole);
  return Boolean(landmark && landmark.text && landmark.text.includes(expected));
}

await scenario('accessibility tree', async () => {
  await startRelease();
  const tree = await waitFor('the page in the accessibility tree', async () => {
    const nodes = await accessibleTree();
    return nodes.some((n) => n.attributes.id === 'toggle') ? nodes : null;
  });

  const frame = tree.find((n) => n.role === 'frame');
  assert.equal(frame && frame.name, 'Quillmere', 'the window is a frame named Quillmere');
  for (const { id, name } of BUTTONS) {
    const button = tree.find((n) => n.attributes.id === id);
    assert.ok(button, `button ${id} is in the tree`);
    assert.equal(button.role, 'push button', `role of ${id}`);
    assert.equal(button.name, name, `name of ${id}`);
  }
  const editor = tree.find((n) => n.attributes.id === 'editor');
  assert.equal(editor.role, 'entry');
  assert.equal(editor.name, '打开或新建一个 Markdown 文件');

  assert.ok(exposesText(tree, 'file-label', 'banner', '未打开文件'), 'the file label');
  assert.ok(exposesText(tree, 'status', 'contentinfo', '就绪'), 'the status line');
  assert.ok(exposesText(tree, 'count', 'contentinfo', '0 字符'), 'the count');
});
