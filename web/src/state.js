// The page's one record and the elements it keeps in step with.

// A Page state with its start values.
export function createPageState() {
  return { path: '', text: '', savedText: '', mode: 'edit', renderToken: 0 };
}

export const state = createPageState();

// Looked up once after the element tree is written.
export const elements = {
  editor: null,
  preview: null,
  fileLabel: null,
  status: null,
  count: null,
};

export function lookUpElements() {
  elements.editor = document.getElementById('editor');
  elements.preview = document.getElementById('preview');
  elements.fileLabel = document.getElementById('file-label');
  elements.status = document.getElementById('status');
  elements.count = document.getElementById('count');
}
