// Keeping the view in step with the editor, the two modes and the toolbar.
import { callCommand } from './bridge.js';
import { cancelPreviewRender, renderPreview } from './preview.js';
import { attachReadingPlaceHandlers, forgetReadingPlace, rememberReadingPlace } from './reading-place.js';
import { elements, state } from './state.js';

const NO_FILE_LABEL = '未打开文件';
const UNSAVED_MARKER = ' *';
const SAVED_STATUS = '已保存';

// Writes a text only when it changed, so an idle label costs no relayout.
function showText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

// The editor's whole text. The one place that reads it, so the editor
// surface can change behind it.
function editorText() {
  return elements.editor.value;
}

// Brings the state and the view in line with the editor. Renders only in
// read mode: typing in edit mode costs one read, one length, one comparison.
export function refreshView() {
  const text = editorText();
  state.text = text;
  // Length in UTF-16 code units: an emoji counts 2.
  showText(elements.count, text.length + ' 字符');
  const changed = text !== state.savedText;
  showText(elements.fileLabel, (state.path || NO_FILE_LABEL) + (changed ? UNSAVED_MARKER : ''));
  if (state.mode === 'read') {
    state.renderToken += 1;
    renderPreview(text, state.renderToken);
  }
}

// Shows the editor ("edit") or the rendered preview ("read").
export function setMode(mode) {
  // A render still under way would only compete with typing.
  if (mode === 'edit') cancelPreviewRender();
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
  forgetReadingPlace();
  elements.editor.value = '';
  setMode('edit');
  elements.editor.focus();
}

export function toggleMode() {
  rememberReadingPlace();
  setMode(state.mode === 'read' ? 'edit' : 'read');
}

// A failure rejects and leaves everything as it was; a cancelled dialog
// gives null and changes nothing either.
export async function openDocument() {
  const document = await callCommand('open_document');
  if (document == null) return;
  state.path = document.path;
  state.savedText = document.text;
  forgetReadingPlace();
  elements.editor.value = document.text;
  setMode('read');
}

export async function saveDocument() {
  const sentText = editorText();
  const document = await callCommand('save_document', { path: state.path || null, text: sentText });
  if (document == null) return;
  state.path = document.path;
  // What counts as saved is the text that was written, not the editor's
  // value now: text typed while the save was under way keeps the marker.
  state.savedText = sentText;
  rememberReadingPlace();
  refreshView();
  elements.status.textContent = SAVED_STATUS;
}

// Control+S or Meta+S saves in either mode, whatever holds the focus.
// Control+A or Meta+A in read mode selects the document, not the toolbar
// and footer around it, so a copy carries the rendered text alone.
function onKeyDown(event) {
  if (!(event.ctrlKey || event.metaKey)) return;
  const key = String(event.key ?? '').toLowerCase();
  if (key === 's') {
    event.preventDefault();
    document.getElementById('save').click();
  } else if (key === 'a' && state.mode === 'read') {
    event.preventDefault();
    window.getSelection().selectAllChildren(elements.preview);
  }
}

export function attachHandlers() {
  document.getElementById('new').addEventListener('click', newDocument);
  document.getElementById('toggle').addEventListener('click', toggleMode);
  document.getElementById('open').addEventListener('click', () => openDocument());
  document.getElementById('save').addEventListener('click', () => saveDocument());
  elements.editor.addEventListener('input', () => refreshView());
  attachReadingPlaceHandlers();
  window.addEventListener('keydown', onKeyDown);
}
