import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import {
  IMAGE_FAILED_CLASS, LARGEST_PICTURE, OVER_BUDGET_TITLE, isExternalSource, loadPreviewImages, resolveImagePath,
} from '../../src/images.js';
import { state } from '../../src/state.js';

const WINDOWS_DOC = 'C:\\notes\\doc.md';
const POSIX_DOC = '/home/ann/notes/doc.md';
const UNC_DOC = '\\\\server\\share\\notes\\doc.md';

describe('resolveImagePath', () => {
  // [row, source, document path, expected]
  const cases = [
    // Windows form
    ['relative', 'img/a.png', WINDOWS_DOC, 'C:\\notes\\img\\a.png'],
    ['dot and dot-dot', './img/../a.png', WINDOWS_DOC, 'C:\\notes\\a.png'],
    ['climbs to the drive, not above', '../../../x.png', WINDOWS_DOC, 'C:\\x.png'],
    ['leading slash stays in the folder', '/pics/a.png', WINDOWS_DOC, 'C:\\notes\\pics\\a.png'],
    ['leading backslash (as markdown-it encodes it)', '%5Cpics%5Ca.png', WINDOWS_DOC, 'C:\\notes\\pics\\a.png'],
    ['drive path with slashes', 'D:/pics/b.png', WINDOWS_DOC, 'D:\\pics\\b.png'],
    ['absolute keeps its dot segments', 'D:/a/../b.png', WINDOWS_DOC, 'D:\\a\\..\\b.png'],
    ['encoded space', 'my%20pics/a%20b.png', WINDOWS_DOC, 'C:\\notes\\my pics\\a b.png'],
    ['angle brackets', '<my%20pics/a.png>', WINDOWS_DOC, 'C:\\notes\\my pics\\a.png'],
    ['only an opening bracket', '<a.png', WINDOWS_DOC, 'C:\\notes\\a.png'],
    ['only a closing bracket', 'a.png>', WINDOWS_DOC, 'C:\\notes\\a.png'],
    ['surrounding white space', '  img/a.png \n', WINDOWS_DOC, 'C:\\notes\\img\\a.png'],
    ['non-ASCII name', '%E5%9B%BE/%E7%89%87.png', WINDOWS_DOC, 'C:\\notes\\图\\片.png'],
    ['encoded slash is a separator', 'img%2Fa.png', WINDOWS_DOC, 'C:\\notes\\img\\a.png'],
    ['plus sign stays', 'a+b.png', WINDOWS_DOC, 'C:\\notes\\a+b.png'],
    ['malformed escape kept', 'a%zz.png', WINDOWS_DOC, 'C:\\notes\\a%zz.png'],
    ['escape that is no UTF-8 kept', 'a%E9.png', WINDOWS_DOC, 'C:\\notes\\a%E9.png'],
    ['lone percent kept', '100%.png', WINDOWS_DOC, 'C:\\notes\\100%.png'],
    ['UNC source unchanged', '//server/share/a.png', WINDOWS_DOC, '\\\\server\\share\\a.png'],
    ['drive without backslash is relative', 'C:photo.png', WINDOWS_DOC, 'C:\\notes\\C:photo.png'],
    ['document with forward slashes', 'a.png', 'C:/notes/doc.md', 'C:/notes\\a.png'],
    ['document at the drive root', 'a.png', 'C:\\doc.md', 'C:\\a.png'],
    ['dot-dot from the drive root', '../a.png', 'C:\\doc.md', 'C:\\a.png'],
    ['document without a separator', 'a.png', 'doc.md', 'doc.md\\a.png'],
    ['empty folder', 'a.png', '\\doc.md', null],
    ['source that walks to nothing', '..', 'notes\\doc.md', null],
    // documents on a share keep the share
    ['UNC relative', 'img/a.png', UNC_DOC, '\\\\server\\share\\notes\\img\\a.png'],
    ['UNC never above the share', '../../../a.png', UNC_DOC, '\\\\server\\share\\a.png'],
    ['UNC absolute source', 'D:/a.png', UNC_DOC, 'D:\\a.png'],
    ['UNC share only', '..', '\\\\server\\share\\doc.md', null],
    ['UNC without a share', 'a.png', '\\\\server\\doc.md', null],
    // POSIX form
    ['posix relative', 'img/a.png', POSIX_DOC, '/home/ann/notes/img/a.png'],
    ['posix dot-dot', './img/../a.png', POSIX_DOC, '/home/ann/notes/a.png'],
    ['posix never above the root', '../../../../../x.png', POSIX_DOC, '/x.png'],
    ['posix absolute unchanged', '/srv/pics/a.png', POSIX_DOC, '/srv/pics/a.png'],
    ['posix absolute keeps dot segments', '/srv/../a.png', POSIX_DOC, '/srv/../a.png'],
    ['posix encoded space', '<my%20pics/a.png>', POSIX_DOC, '/home/ann/notes/my pics/a.png'],
    ['posix backslash is a name character', 'a%5Cb.png', POSIX_DOC, '/home/ann/notes/a\\b.png'],
    ['posix malformed escape', 'a%E9.png', POSIX_DOC, '/home/ann/notes/a%E9.png'],
    ['posix document at the root', 'a.png', '/doc.md', '/a.png'],
    ['posix walks to the root only', '..', '/doc.md', null],
    // not local paths
    ['empty source', '', WINDOWS_DOC, null],
    ['missing source', undefined, WINDOWS_DOC, null],
    ['brackets only', '<>', WINDOWS_DOC, null],
    ['web address', 'https://example.com/a.png', WINDOWS_DOC, null],
    ['web scheme in upper case', 'HTTP://example.com/a.png', WINDOWS_DOC, null],
    ['data URL', 'data:image/png;base64,AAAA', WINDOWS_DOC, null],
    ['file URL', 'file:///C:/a.png', WINDOWS_DOC, null],
    ['blob URL', 'blob:quillmere://localhost/1', WINDOWS_DOC, null],
    ['no document path', 'img/a.png', '', null],
    ['missing document path', 'img/a.png', undefined, null],
  ];
  test.each(cases)('%s', (row, source, documentPath, expected) => {
    expect(resolveImagePath(source, documentPath), row).toBe(expected);
  });
});

describe('isExternalSource', () => {
  const cases = [
    ['http', 'http://a/b.png', true],
    ['https', 'https://a/b.png', true],
    ['mixed case', 'HtTpS://a', true],
    ['data', 'data:image/png;base64,AA', true],
    ['blob', 'blob:x', true],
    ['file', 'file:///a.png', true],
    ['leading white space', ' \t\u00a0\u2028https://a', true],
    ['relative path', 'img/a.png', false],
    ['drive path', 'C:/a.png', false],
    ['scheme without colon', 'https//a', false],
    ['other scheme', 'ftp://a/b.png', false],
    ['asset protocol', 'asset://localhost/a.png', false],
    ['scheme later in the text', 'img/http:a.png', false],
    ['empty', '', false],
    ['null', null, false],
    ['undefined', undefined, false],
    ['number', 42, false],
  ];
  test.each(cases)('%s', (row, source, expected) => {
    expect(isExternalSource(source), row).toBe(expected);
  });
});

// Image elements as loadPreviewImages meets them, without a document.
function fakeImage(src) {
  const classes = new Set();
  return {
    nodeType: 1,
    src,
    title: '',
    dataset: {},
    classList: { add: (name) => classes.add(name), contains: (name) => classes.has(name) },
    getAttribute: (name) => (name === 'src' ? src : null),
    matches: () => true,
    querySelectorAll: () => [],
  };
}

// A picture of `bytes` bytes as the shell answers it.
function dataUrl(bytes) {
  return 'data:image/png;base64,' + 'A'.repeat(Math.ceil(bytes / 3) * 4);
}

let asked;
beforeEach(() => {
  asked = [];
  globalThis.Node = { ELEMENT_NODE: 1 };
  state.path = '/notes/doc.md';
});
afterEach(() => {
  delete globalThis.window;
  delete globalThis.Node;
});

function hostAnswering(answerFor) {
  globalThis.window = {
    quillmereHost: {
      invoke: async (name, args) => {
        asked.push(args.path);
        return answerFor(args.path);
      },
    },
  };
}

describe('the pictures of one render', () => {
  test('each distinct picture is read once, however often it is referenced', async () => {
    const small = dataUrl(10);
    hostAnswering(() => small);
    state.renderToken = 101;
    const images = [...Array(20).fill('a.png'), 'img/../a.png', 'b.png'].map(fakeImage);
    // A render that places its blocks in parts asks per part, still once.
    await loadPreviewImages(101, images.slice(0, 10));
    await loadPreviewImages(101, images.slice(10));
    expect(asked).toEqual(['/notes/a.png', '/notes/b.png']);
    expect(images.every((image) => image.src === small)).toBe(true);

    // The next render asks again.
    state.renderToken = 102;
    await loadPreviewImages(102, [fakeImage('a.png')]);
    expect(asked).toEqual(['/notes/a.png', '/notes/b.png', '/notes/a.png']);
  });

  test('at most 256 MiB of pictures are read; the rest fail with the reason', async () => {
    const largest = dataUrl(LARGEST_PICTURE);
    hostAnswering(() => largest);
    state.renderToken = 201;
    const images = Array.from({ length: 20 }, (_, i) => fakeImage(`p${i}.png`));
    await loadPreviewImages(201, images);
    // 12 pictures of 20 MiB fit in 256 MiB; a 13th might not, so it is not read.
    expect(asked.length).toBe(12);
    const failed = images.filter((image) => image.classList.contains(IMAGE_FAILED_CLASS));
    expect(failed.length).toBe(8);
    expect(failed.every((image) => image.title === OVER_BUDGET_TITLE && image.src.endsWith('.png'))).toBe(true);
  });

  test('small pictures read after large ones while they surely fit', async () => {
    const [big, small] = [dataUrl(LARGEST_PICTURE), dataUrl(1024)];
    hostAnswering((path) => (path.includes('big') ? big : small));
    state.renderToken = 301;
    const images = [
      ...Array.from({ length: 11 }, (_, i) => fakeImage(`big${i}.png`)),
      ...Array.from({ length: 5 }, (_, i) => fakeImage(`small${i}.png`)),
    ];
    await loadPreviewImages(301, images);
    expect(asked.length).toBe(16);
    expect(images.some((image) => image.classList.contains(IMAGE_FAILED_CLASS))).toBe(false);
  });
});
