// What the page shows, read in one go inside the page: by the page tests in
// Chromium (page.evaluate(readPageView)) and by the window tests through
// WebDriver (`return (${readPageView})();`). It reads the editor's text as
// its root's `value`, as the editor offers it to drivers. Self-contained:
// it runs from its source text.
export function readPageView() {
  const q = (selector) => document.querySelector(selector);
  const preview = q('#preview');
  return {
    fileLabel: q('#file-label').textContent,
    status: q('#status').textContent,
    count: q('#count').textContent,
    toggle: q('#toggle').textContent,
    editor: q('#editor').value,
    editorHidden: q('#editor').hidden,
    previewHidden: preview.hidden,
    // A long document's render places its blocks over many frames.
    previewBusy: preview.hasAttribute('aria-busy'),
    previewHtml: preview.innerHTML,
    images: [...preview.querySelectorAll('img')].map((img) => ({
      src: img.getAttribute('src') || '',
      className: img.className,
      title: img.title,
    })),
    url: location.href,
  };
}
