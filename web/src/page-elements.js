// The element tree the page script writes into #app once at start-up.
import { createEditor } from './editor.js';

function element(tag, props = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(props.attributes ?? {})) {
    node.setAttribute(name, value);
  }
  if (props.id) node.id = props.id;
  if (props.className) node.className = props.className;
  if (props.text !== undefined) node.textContent = props.text;
  for (const child of children) node.appendChild(child);
  return node;
}

// Replaces the content of `app` with the toolbar, the workspace and the
// footer, and gives the editor it placed in the workspace.
//
// The three text spans carry roles because WebKitGTK gives a bare span in a
// flex row no accessible object; the roles change neither look nor text. The
// count is a note that never speaks on its own, or it would talk over every
// keystroke; the status line is a live region so "已保存" is announced.
export function writePageElements(app) {
  const toolbar = element('header', { className: 'toolbar' }, [
    element('strong', { text: 'Quillmere' }),
    element('span', {
      id: 'file-label',
      text: '未打开文件',
      attributes: { role: 'note' },
    }),
    element('button', { id: 'new', text: '新建' }),
    element('button', { id: 'open', text: '打开' }),
    element('button', { id: 'save', text: '保存' }),
    element('button', { id: 'toggle', text: '阅读' }),
  ]);
  const editor = createEditor({ id: 'editor', label: '打开或新建一个 Markdown 文件' });
  const workspace = element('main', { className: 'workspace' }, [
    editor.root,
    element('article', { id: 'preview', attributes: { hidden: '' } }),
  ]);
  const footer = element('footer', {}, [
    element('span', { id: 'status', text: '就绪', attributes: { role: 'status' } }),
    element('span', {
      id: 'count',
      text: '0 字符',
      attributes: { role: 'note', 'aria-label': '字符数', 'aria-live': 'off' },
    }),
  ]);
  app.replaceChildren(toolbar, workspace, footer);
  return editor;
}
