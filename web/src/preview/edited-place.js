// Preview stage: following the reader's line into an edited text.
//
// The reader's place is a block of the last render, and the line its
// source starts on. After an edit, the same line is looked for in the new
// text without reading it through: CodeMirror's texts share the pieces an
// edit left alone, so comparing the part before the line (or after it) costs
// about a millisecond at 10 MB.

// Where line `line` (from 0) of `before` is in `after`, an edited copy of
// it: the same line when the edit lies below it, moved by the lines the
// edit added or took when it lies above. When the edit runs through the
// line itself, the line of the same number stands in.
export function lineInEditedText(before, after, line) {
  const fallback = Math.max(0, Math.min(line, after.lines - 1));
  if (line < 0 || line >= before.lines) return fallback;
  const at = before.line(line + 1).from;
  if (at <= after.length && before.slice(0, at).eq(after.slice(0, at))) return line;
  const moved = at + after.length - before.length;
  if (moved >= 0 && before.slice(at).eq(after.slice(moved))) return after.lineAt(moved).number - 1;
  return fallback;
}
