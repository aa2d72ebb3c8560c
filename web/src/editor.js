// The editor surface: a CodeMirror view dressed as a plain text area. It
// draws only the lines on screen, so a keystroke costs the same in a short
// note and in a 10 MB document. The rest of the page sees only this module's
// small interface; no other module imports CodeMirror, but its find and
// replace (editor-find.js).
import { EditorState } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { history, insertNewline, redo, standardKeymap, undo } from '@codemirror/commands';
import { editorFind } from './editor-find.js';

// The text area's look: its font, colours and padding, lines wrapped, no
// line numbers and no syntax colours. The page's stylesheet gives the root
// the text area's box; here the padding moves from the root to the content,
// so the scroll bar stays at the window's edge as a text area's did.
const plainTextAreaLook = EditorView.theme({
  '&.cm-editor': { padding: '0 !important', color: '#000', backgroundColor: '#fff' },
  '&.cm-editor[hidden]': { display: 'none !important' },
  '.cm-scroller': { fontFamily: 'inherit', lineHeight: 'inherit' },
  '.cm-content': { padding: '32px 12%', caretColor: '#000' },
  '.cm-line': { padding: '0' },
  // Where the first letter would be, over the empty content.
  '.editor-placeholder': {
    position: 'absolute', top: '32px', left: '12%', right: '12%', color: 'darkgray', pointerEvents: 'none',
  },
});

// The placeholder lies over the content rather than inside it: text inside
// the editable element would be read out by assistive technology as the
// document's text. It is hidden from them; they get it as the entry's
// placeholder and name instead.
function placeholderOver(root, label) {
  const node = document.createElement('div');
  node.className = 'editor-placeholder';
  node.setAttribute('aria-hidden', 'true');
  node.textContent = label;
  root.appendChild(node);
  return node;
}

// Keys of a plain text area, plus undo and redo. Enter breaks the line
// without carrying its indentation over, as a text area does.
const textAreaKeys = [
  ...standardKeymap.filter((binding) => binding.key !== 'Enter'),
  { key: 'Enter', run: insertNewline, shift: insertNewline },
  { key: 'Mod-z', run: undo, preventDefault: true },
  { key: 'Mod-Shift-z', run: redo, preventDefault: true },
  { key: 'Mod-y', run: redo, preventDefault: true },
];

// A snapshot's text as one flat string. Its toString() builds the text
// piece by piece, line by line, and the pieces are joined again whenever
// the text is read: for a long document about three times the cost of
// joining its lines once.
function joinedText(snapshot) {
  return snapshot.toJSON().join('\n');
}

// Creates the editor. `label` is the placeholder of the empty editor and the
// name assistive technology gives it. The root element carries `id`.
export function createEditor({ id, label }) {
  let listener = () => {};
  // The text given to load() and the document made of it, while nothing has
  // changed it: its text needs no joining (75 ms at 10 MB), and a flat
  // string is also copied faster than a joined one.
  let loaded = null;
  const textOf = (snapshot) => (loaded?.doc === snapshot ? loaded.text : joinedText(snapshot));
  // The document as last saved or opened, or null when the editor cannot
  // hold that text (line breaks it turned into LF).
  let saved = null;
  const find = editorFind();

  const extensions = [
    find.extension,
    history(),
    keymap.of(textAreaKeys),
    EditorView.lineWrapping,
    plainTextAreaLook,
    // A tab as wide as in a text area.
    EditorState.tabSize.of(8),
    EditorView.editorAttributes.of({ id }),
    EditorView.contentAttributes.of({ 'aria-label': label, 'aria-placeholder': label }),
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return;
      loaded = null;
      showPlaceholder();
      listener(update.changes);
    }),
  ];
  // A fresh state has a fresh history, so undo never reaches the last document.
  // The caret goes after the text, where a text area puts it when its value is set.
  const freshState = (text) => {
    const state = EditorState.create({ doc: text, extensions });
    return state.update({ selection: { anchor: state.doc.length } }).state;
  };

  const view = new EditorView({ state: freshState('') });
  saved = view.state.doc;
  const placeholderNode = placeholderOver(view.dom, label);
  function showPlaceholder() {
    const hidden = view.state.doc.length > 0;
    if (placeholderNode.hidden !== hidden) placeholderNode.hidden = hidden;
  }

  const editor = {
    root: view.dom,

    // The whole text, with LF line breaks. Costs a copy: not per keystroke.
    text: () => textOf(view.state.doc),

    // Length in UTF-16 code units, without reading the text.
    get length() {
      return view.state.doc.length;
    },

    // An unchanging copy of the text as it is now, and its text.
    snapshot: () => view.state.doc,
    textOf,

    // Starts a new document: the text, a fresh history, and the text as given
    // counting as saved (unless `unsaved`: a restored draft). CR LF and CR
    // become LF, so such a text shows as changed from the start.
    // `keepPlace`: the same document read again; the caret and the scroll
    // stay where they were, as far as the new text reaches.
    load(text, { unsaved = false, keepPlace = false } = {}) {
      const caret = view.state.selection.main.head;
      const scrolled = view.scrollDOM.scrollTop;
      view.setState(freshState(text));
      if (keepPlace) {
        view.dispatch({ selection: { anchor: Math.min(caret, view.state.doc.length) } });
        view.scrollDOM.scrollTop = scrolled;
      }
      showPlaceholder();
      const lineFeedsOnly = !/\r/.test(text);
      loaded = lineFeedsOnly ? { doc: view.state.doc, text } : null;
      saved = unsaved || !lineFeedsOnly ? null : view.state.doc;
    },

    // The text no longer matches any file (its file was removed).
    markUnsaved() {
      saved = null;
    },

    markSaved(snapshot) {
      saved = snapshot;
    },

    // Whether the text equals the saved one. Cheap while typing: lengths
    // first, then the documents' shared pieces are skipped without reading.
    isSaved: () => saved !== null && view.state.doc.eq(saved),

    focus: () => view.focus(),

    // Opens the find bar above the text, with the replacement row when
    // `replace`, and closes it again.
    openFind: (replace) => find.open(view, replace),
    closeFind: () => find.close(),

    // `callback` runs after every change of the text, with the change set.
    onChange(callback) {
      listener = callback;
    },
  };

  // Scripts that drive the window (tests, benchmarks, automation) read and
  // set the text through the root's `value`, and place the caret with its
  // `setSelectionRange`, as they would a text area's. Setting the text is an
  // edit like typing: it can be undone.
  view.dom.setSelectionRange = (start, end = start) => {
    const clamp = (at) => Math.max(0, Math.min(Number(at) || 0, view.state.doc.length));
    view.dispatch({ selection: { anchor: clamp(start), head: clamp(end) }, scrollIntoView: true });
  };
  Object.defineProperty(view.dom, 'value', {
    get: editor.text,
    set(text) {
      const changes = view.state.changes({ from: 0, to: view.state.doc.length, insert: String(text) });
      view.dispatch({ changes, selection: { anchor: changes.newLength }, userEvent: 'input.replace' });
    },
  });

  return editor;
}
