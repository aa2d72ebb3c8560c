// The toolbar and footer of the release program, found by assistive
// technology through the accessibility tree.

import assert from 'node:assert/strict';

import { waitFor } from '../lib/poll.mjs';
import { accessibleTree, editorEntry, editorText, startRelease } from '../lib/release.mjs';
import { scenario } from '../lib/scenario.mjs';

const BUTTONS = [
  { id: 'new', name: '新建' },
  { id: 'open', name: '打开' },
  { id: 'save', name: '保存' },
  { id: 'toggle', name: '阅读' },
];

// Each short text is an object of its own, in the landmark that holds it,
// and presents the text itself.
const TEXTS = [
  { id: 'file-label', landmark: 'banner', text: '未打开文件' },
  { id: 'status', landmark: 'contentinfo', text: '就绪', role: 'status bar' },
  { id: 'count', landmark: 'contentinfo', text: '0 字符' },
];

// The nearest landmark above the object at `index` of the depth-first list.
function landmarkOf(tree, index) {
  let depth = tree[index].depth;
  for (let i = index - 1; i >= 0; i -= 1) {
    if (tree[i].depth < depth) {
      if (tree[i].attributes['xml-roles']) return tree[i].attributes['xml-roles'];
      depth = tree[i].depth;
    }
  }
  return null;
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
  // The editor: a multi-line text entry with a name, editable and focusable,
  // whose text is the document's (empty), not its placeholder.
  const editor = editorEntry(tree);
  assert.ok(editor, 'the editor is in the tree');
  assert.equal(editor.role, 'entry');
  assert.equal(editor.name, '打开或新建一个 Markdown 文件');
  for (const state of ['multi-line', 'editable', 'focusable']) {
    assert.ok(editor.states.includes(state), `the editor is ${state}: ${editor.states}`);
  }
  assert.equal(editorText(editor), '', 'the placeholder is not read as text');

  for (const { id, landmark, text, role } of TEXTS) {
    const index = tree.findIndex((n) => n.attributes.id === id);
    assert.ok(index >= 0, `${id} is an object of the tree`);
    const node = tree[index];
    assert.ok(node.text === text || node.name === text, `${id} presents "${text}": ${JSON.stringify(node)}`);
    assert.equal(landmarkOf(tree, index), landmark, `${id} sits in the ${landmark} landmark`);
    if (role) assert.equal(node.role, role, `role of ${id}`);
  }
});
