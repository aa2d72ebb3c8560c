// The page's one record and the elements it keeps in step with.

// A Page state with its start values. The text, and whether it is saved,
// live in the editor (editor.js).
export function createPageState() {
  return { path: '', mode: 'edit', renderToken: 0 };
}

export const state = createPageState();

// Looked up once after the element tree is written. `editor` is the editor
// (editor.js) whose root is the element `editor`.
export const elements = {
  editor: null,
  preview: null,
  fileLabel: null,
  status: null,
  count: null,
};

export function lookUpElements(editor) {
  elements.editor = editor;
  elements.preview = document.getElementById('preview');
  elements.fileLabel = document.getElementById('file-label');
  elements.status = document.getElementById('status');
  elements.count = document.getElementById('count');
}
