import { describe, expect, test } from 'vitest';
import { isLocalLink, resolveLinkPath } from '../../src/links.js';

const WINDOWS_DOC = 'C:\\notes\\doc.md';
const POSIX_DOC = '/home/ann/notes/doc.md';

describe('resolveLinkPath', () => {
  // [row, href as markdown-it writes it, document path, local, expected]
  const cases = [
    ['relative document', 'chapter2.md', POSIX_DOC, true, '/home/ann/notes/chapter2.md'],
    ['relative in Windows form', 'chapter2.md', WINDOWS_DOC, true, 'C:\\notes\\chapter2.md'],
    ['folder above', '../index.md', POSIX_DOC, true, '/home/ann/index.md'],
    ['fragment dropped', 'chapter2.md#part', POSIX_DOC, true, '/home/ann/notes/chapter2.md'],
    ['query dropped', 'chapter2.md?x=1', POSIX_DOC, true, '/home/ann/notes/chapter2.md'],
    ['encoded name', '%E7%AC%AC%E4%BA%8C%E7%AB%A0.md', POSIX_DOC, true, '/home/ann/notes/第二章.md'],
    ['absolute POSIX path', '/etc/notes.md', POSIX_DOC, true, '/etc/notes.md'],
    ['drive path', 'D:/notes/a.md', WINDOWS_DOC, true, 'D:\\notes\\a.md'],
    ['any extension is resolved; the shell decides', 'script.sh', POSIX_DOC, true, '/home/ann/notes/script.sh'],
    ['no document path', 'chapter2.md', '', true, null],
    ['fragment only', '#part', POSIX_DOC, false, null],
    ['empty (a refused destination)', '', POSIX_DOC, false, null],
    ['web link', 'https://example.com/a.md', POSIX_DOC, false, null],
    ['mail link', 'mailto:a@b.c', POSIX_DOC, false, null],
    ['own page', 'quillmere://localhost/index.html', POSIX_DOC, false, null],
    ['file URL', 'file:///etc/passwd', POSIX_DOC, false, null],
    ['scheme-relative', '//example.com/a.md', POSIX_DOC, false, null],
    ['query only', '?x=1', POSIX_DOC, true, null],
  ];
  test.each(cases)('%s', (row, href, documentPath, local, expected) => {
    expect(isLocalLink(href)).toBe(local);
    expect(resolveLinkPath(href, documentPath)).toBe(expected);
  });
});
