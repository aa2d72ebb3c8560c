// Links in the preview. The window never leaves the page; a link to a local
// document is resolved against the document's folder, as image sources are,
// and handed to the shell, which opens it with the desktop's handler when it
// is an existing .md, .markdown or .txt file. Web links and fragments are
// left to the shell's navigation policy.
import { callCommand } from './bridge.js';
import { resolveImagePath } from './images.js';
import { elements, state } from './state.js';

// A scheme, but not a Windows drive letter ("C:\" or "C:/").
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;

// Whether `href`, as written in the preview's markup, names a local path.
export function isLocalLink(href) {
  const text = String(href ?? '').trim();
  if (text === '' || text.startsWith('#') || text.startsWith('//')) return false;
  return DRIVE.test(text) || !SCHEME.test(text);
}

// The absolute path a local link names, without its query or fragment; null
// when it is no local link or cannot be resolved.
export function resolveLinkPath(href, documentPath) {
  if (!isLocalLink(href)) return null;
  const path = String(href).trim().replace(/[?#].*$/s, '');
  return path === '' ? null : resolveImagePath(path, documentPath);
}

function onPreviewClick(event) {
  const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
  if (link === null || !isLocalLink(link.getAttribute('href'))) return;
  event.preventDefault();
  const path = resolveLinkPath(link.getAttribute('href'), state.path);
  // A link that leads nowhere openable does nothing.
  if (path !== null) callCommand('open_document_link', { path }).catch(() => {});
}

export function attachLinkHandler() {
  elements.preview.addEventListener('click', onPreviewClick);
}
