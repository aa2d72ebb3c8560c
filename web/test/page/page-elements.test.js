import { describe, expect, test } from 'vitest';
import { editorFacts, pageSuite } from './harness.js';

const { start } = pageSuite();

describe('document and element tree', () => {
  test('element tree, texts and attributes', async () => {
    const page = await start();
    const tree = await page.evaluate(() => {
      // The editor is a component with a tree of its own; its facts are
      // checked below.
      const describeNode = (node) => (node.id === 'editor' ? { tag: 'editor', id: node.id } : {
        tag: node.localName,
        attributes: Object.fromEntries(Array.from(node.attributes, (a) => [a.name, a.value])),
        text: node.children.length ? undefined : node.textContent,
        children: Array.from(node.children, describeNode),
      });
      return { body: document.body.children.length, app: describeNode(document.getElementById('app')) };
    });
    expect(tree.body).toBe(1);
    const leaf = (tag, attributes, text = '') => ({ tag, attributes, text, children: [] });
    expect(tree.app).toEqual({
      tag: 'div',
      attributes: { id: 'app' },
      text: undefined,
      children: [
        {
          tag: 'header', attributes: { class: 'toolbar' }, text: undefined,
          children: [
            leaf('strong', {}, 'Quillmere'),
            leaf('span', { id: 'file-label', role: 'note' }, '未打开文件'),
            leaf('button', { id: 'new' }, '新建'),
            leaf('button', { id: 'open' }, '打开'),
            leaf('button', { id: 'save' }, '保存'),
            leaf('button', { id: 'toggle' }, '阅读'),
          ],
        },
        {
          tag: 'main', attributes: { class: 'workspace' }, text: undefined,
          children: [
            { tag: 'editor', id: 'editor' },
            leaf('article', { id: 'preview', hidden: '' }),
          ],
        },
        {
          tag: 'footer', attributes: {}, text: undefined,
          children: [
            leaf('span', { id: 'status', role: 'status' }, '就绪'),
            leaf('span', { id: 'count', role: 'note', 'aria-label': '字符数', 'aria-live': 'off' }, '0 字符'),
          ],
        },
      ],
    });
    expect(await editorFacts(page)).toEqual({
      role: 'textbox', multiline: 'true', name: '打开或新建一个 Markdown 文件',
      placeholder: '打开或新建一个 Markdown 文件', spellcheck: 'false', shownPlaceholder: '打开或新建一个 Markdown 文件',
    });
  });
});
