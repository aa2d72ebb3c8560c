// Keeping the view in step with the editor, the two modes and the toolbar.
import { callCommand, hasHostBridge } from './bridge.js';
import { OPEN_FAILED, SAVE_FAILED, callOrSay } from './failures.js';
import {
  attachPreviewHandlers, cancelPreviewRender, forgetPreviewSetAside, hidePreview, previewShows, renderPreview,
  showPreview,
} from './preview/view.js';
import {
  attachReadingPlaceHandlers, forgetReadingPlace, holdReadingPlace, rememberReadingPlace, restoreReadingPlace,
} from './preview/reading-place.js';
import { closeReadFind, openReadFind } from './read-find.js';
import { elements, state } from './state.js';
import {
  draftDocumentLoaded, draftStateChanged, draftTextChanged, draftTextIsWork, hasUnsavedWork,
} from './drafts.js';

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

// Brings the view in line with the editor. Renders only in read mode:
// typing in edit mode never reads the whole text, so its cost does not
// grow with the document.
export function refreshView() {
  const { editor } = elements;
  // Length in UTF-16 code units: an emoji counts 2.
  showText(elements.count, editor.length + ' 字符');
  const changed = !editor.isSaved();
  showText(elements.fileLabel, (state.path || NO_FILE_LABEL) + (changed ? UNSAVED_MARKER : ''));
  if (state.mode === 'read') {
    const snapshot = editor.snapshot();
    // Back in read mode without an edit, or a save that kept the path: the
    // preview already holds this render. Doing it again would reload every
    // picture and cost a long document seconds; the reader's place is all
    // that needs putting back.
    if (previewShows(snapshot, state.path)) {
      holdReadingPlace();
      restoreReadingPlace();
      return;
    }
    state.renderToken += 1;
    renderPreview(() => editor.textOf(snapshot), state.renderToken, { source: snapshot, path: state.path });
  }
}

// Shows the editor ("edit") or the rendered preview ("read").
export function setMode(mode) {
  // A render still under way would only compete with typing.
  if (mode === 'edit') cancelPreviewRender();
  // Each mode has its own find bar; the other one's closes.
  if (mode === 'edit') closeReadFind();
  else elements.editor.closeFind();
  state.mode = mode;
  const reading = mode === 'read';
  elements.editor.root.hidden = reading;
  if (reading) showPreview();
  else hidePreview();
  document.getElementById('toggle').textContent = reading ? '编辑' : '阅读';
  refreshView();
}

const RELOADED_STATUS = '已重新载入：文件在磁盘上被修改';
const CHANGED_ON_DISK_STATUS = '文件已在磁盘上被其他程序修改';
const REMOVED_FROM_DISK_STATUS = '文件已从磁盘上删除，内容仍在编辑器中';

// Before New or Open drops unsaved text: the user saves it, drops it, or
// keeps it. True when the action may go on. A cancelled or failed save
// keeps the text and stops the action.
async function mayDropText() {
  if (!hasUnsavedWork() || !hasHostBridge()) return true;
  let answer;
  try {
    answer = await callCommand('ask_save_changes', { path: state.path || null });
  } catch {
    return false;
  }
  if (answer === 'discard') return true;
  if (answer === 'save') return saveDocument();
  return false;
}

// Starts an empty document once unsaved text has been saved or let go.
export async function newDocument() {
  if (!(await mayDropText())) return;
  state.path = '';
  forgetReadingPlace();
  elements.editor.load('');
  draftDocumentLoaded();
  setMode('edit');
  forgetPreviewSetAside();
  elements.editor.focus();
}

export function toggleMode() {
  rememberReadingPlace();
  setMode(state.mode === 'read' ? 'edit' : 'read');
}

// A failure is said in the status line and changes nothing else; a
// cancelled dialog gives null and changes nothing at all.
export async function openDocument() {
  if (!(await mayDropText())) return;
  const document = await callOrSay(OPEN_FAILED, 'open_document');
  if (document == null) return;
  showOpenedDocument(document);
}

function showOpenedDocument(document) {
  state.path = document.path;
  forgetReadingPlace();
  forgetPreviewSetAside();
  elements.editor.load(document.text);
  draftDocumentLoaded();
  setMode('read');
  if (document.undecodable > 0) elements.status.textContent = undecodableStatus(document.undecodable);
}

// A document the native side gives back: a draft of unsaved work left by
// an earlier run, or the document of a page that had to be loaded again.
// It shows in edit mode, marked unsaved unless it is the file's text.
function showReturnedDocument(document) {
  state.path = document.path || '';
  forgetReadingPlace();
  forgetPreviewSetAside();
  elements.editor.load(document.text, { unsaved: !document.saved });
  draftDocumentLoaded({ held: document.held, unsaved: !document.saved });
  setMode('edit');
  elements.status.textContent = document.status;
}

// At start: a draft left unsaved comes back first; else a file handed to
// the program ("Open With") shows as Open shows it; one that cannot be
// opened leaves the empty document and says why.
export async function openLaunchDocument() {
  if (!hasHostBridge()) return;
  const kept = await callOrSay(OPEN_FAILED, 'take_draft');
  if (kept?.document) {
    showReturnedDocument(kept.document);
    return;
  }
  if (kept?.problem) elements.status.textContent = kept.problem;
  const document = await callOrSay(OPEN_FAILED, 'take_launch_document');
  if (document != null) showOpenedDocument(document);
}

// Another program changed or removed the open file. Without unsaved text
// the file is read again, the reader's place kept; with it, only the
// status says so, and Save will ask before writing over the change.
async function onDiskChange(event) {
  const { editor } = elements;
  if (!state.path) return;
  if (event.detail === 'removed') {
    editor.markUnsaved();
    refreshView();
    draftTextIsWork();
    elements.status.textContent = REMOVED_FROM_DISK_STATUS;
    return;
  }
  if (hasUnsavedWork()) {
    elements.status.textContent = CHANGED_ON_DISK_STATUS;
    return;
  }
  const path = state.path;
  const document = await callOrSay(OPEN_FAILED, 'reload_document');
  // Another document since (New, Open) keeps what it is.
  if (document == null || state.path !== path || document.path !== path) return;
  // Typing meanwhile wins: the status says the file changed, Save asks.
  if (hasUnsavedWork()) {
    if (document != null) elements.status.textContent = CHANGED_ON_DISK_STATUS;
    return;
  }
  rememberReadingPlace();
  forgetPreviewSetAside();
  editor.load(document.text, { keepPlace: true });
  draftDocumentLoaded();
  refreshView();
  elements.status.textContent = RELOADED_STATUS;
}

// True when the text was written.
export async function saveDocument() {
  const sent = elements.editor.snapshot();
  const document = await callOrSay(SAVE_FAILED, 'save_document', { path: state.path || null, text: elements.editor.textOf(sent) });
  if (document == null) return false;
  state.path = document.path;
  // What counts as saved is the text that was written, not the editor's
  // text now: text typed while the save was under way keeps the marker.
  elements.editor.markSaved(sent);
  draftStateChanged();
  rememberReadingPlace();
  refreshView();
  elements.status.textContent = SAVED_STATUS;
  return true;
}

// Control+S or Meta+S saves in either mode, whatever holds the focus.
// Control+F finds and Control+H finds and replaces, likewise; read mode
// has find only, which both keys open.
// Control+A or Meta+A in read mode selects the document, not the toolbar
// and footer around it, so a copy carries the rendered text alone.
function onKeyDown(event) {
  if (!(event.ctrlKey || event.metaKey)) return;
  const key = String(event.key ?? '').toLowerCase();
  if (key === 's') {
    event.preventDefault();
    document.getElementById('save').click();
  } else if ((key === 'f' || key === 'h') && !event.altKey) {
    event.preventDefault();
    if (state.mode === 'read') openReadFind();
    else elements.editor.openFind(key === 'h');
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
  elements.editor.onChange((changes) => {
    refreshView();
    draftTextChanged(changes);
  });
  window.addEventListener('quillmere-disk-change', onDiskChange);
  attachReadingPlaceHandlers();
  attachPreviewHandlers();
  window.addEventListener('keydown', onKeyDown);
}
