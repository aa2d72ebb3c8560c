// Keeping the view in step with the editor, the two modes and the toolbar.
import { callCommand } from './bridge.js';
import { loadPreviewImages } from './images.js';
import { markdownRenderer } from './render.js';
import { elements, state } from './state.js';

const NO_FILE_LABEL = '未打开文件';
const UNSAVED_MARKER = ' *';
const SAVED_STATUS = '已保存';

// Said after Open when bytes of the file could not be decoded, before the
// user saves the replacement characters over them.
function undecodableStatus(count) {
  return `已打开，${count} 处无法解码的字节显示为 �`;
}

// Writes a text only when it changed, so an idle label costs no relayout.
function showText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function renderPreview(text) {
  let html;
  try {
    html = markdownRenderer.render(text);
  } catch {
    // Any text must show; if the renderer ever gives up, show it plain.
    elements.preview.textContent = text;
    return;
  }
  elements.preview.innerHTML = html;
}

// Brings the state and the view in line with the editor. Renders only in
// read mode: typing in edit mode costs one read, one length, one comparison.
export function refreshView() {
  const text = elements.editor.value;
  state.text = text;
  // Length in UTF-16 code units: an emoji counts 2.
  showText(elements.count, text.length + ' 字符');
  const changed = text !== state.savedText;
  showText(elements.fileLabel, (state.path || NO_FILE_LABEL) + (changed ? UNSAVED_MARKER : ''));
  if (state.mode === 'read') {
    renderPreview(text);
    state.renderToken += 1;
    loadPreviewImages(state.renderToken);
  }
}

// Shows the editor ("edit") or the rendered preview ("read").
export function setMode(mode) {
  state.mode = mode;
  const reading = mode === 'read';
  elements.editor.hidden = reading;
  elements.preview.hidden = !reading;
  document.getElementById('toggle').textContent = reading ? '编辑' : '阅读';
  refreshView();
}

// Drops the current document, unsaved text included, without asking.
export function newDocument() {
  state.path = '';
  state.savedText = '';
  elements.editor.value = '';
  setMode('edit');
  elements.editor.focus();
}

export function toggleMode() {
  setMode(state.mode === 'read' ? 'edit' : 'read');
}

// A failure rejects and leaves everything as it was; a cancelled dialog
// gives null and changes nothing either.
export async function openDocument() {
  const document = await callCommand('open_document');
  if (document == null) return;
  state.path = document.path;
  state.savedText = document.text;
  elements.editor.value = document.text;
  setMode('read');
  if (document.undecodable > 0) elements.status.textContent = undecodableStatus(document.undecodable);
}

export async function saveDocument() {
  const sentText = elements.editor.value;
  const document = await callCommand('save_document', { path: state.path || null, text: sentText });
  if (document == null) return;
  state.path = document.path;
  // What counts as saved is the text that was written, not the editor's
  // value now: text typed while the save was under way keeps the marker.
  state.savedText = sentText;
  refreshView();
  elements.status.textContent = SAVED_STATUS;
}

// Control+S or Meta+S saves in either mode, whatever holds the focus.
function onKeyDown(event) {
  if (!(event.ctrlKey || event.metaKey)) return;
  if (String(event.key ?? '').toLowerCase() !== 's') return;
  event.preventDefault();
  document.getElementById('save').click();
}

export function attachHandlers() {
  document.getElementById('new').addEventListener('click', newDocument);
  document.getElementById('toggle').addEventListener('click', toggleMode);
  document.getElementById('open').addEventListener('click', () => openDocument());
  document.getElementById('save').addEventListener('click', () => saveDocument());
  elements.editor.addEventListener('input', () => refreshView());
  window.addEventListener('keydown', onKeyDown);
}
