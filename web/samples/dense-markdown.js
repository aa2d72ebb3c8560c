// Dense Markdown of a given size: every section has a heading, a paragraph
// with links, a table and a fenced Python block, like the notes users keep.
export function denseMarkdown(bytes) {
  const sections = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const section = [
      `## Section ${i}: notes on "item ${i}"`,
      '',
      `Some text about item ${i}, see [the docs](https://example.com/docs/${i}) or https://example.org/a/${i}?q=${i}, ` +
        `and mail ann${i}@example.com -- it's *important* and **bold** with \`code ${i}\` in it.`,
      '',
      '| Name | Size | Kind | Note |',
      '|:-----|-----:|:----:|------|',
      `| alpha${i} | ${i * 3} | left | first row |`,
      `| beta${i} | ${i * 5} | right | [link](https://example.com/${i}) |`,
      `| gamma${i} | ${i * 7} | centre | ~~old~~ new |`,
      '',
      '```python',
      `def compute_${i}(values, factor=${i}):`,
      '    """Scale the values and drop the negative ones."""',
      '    result = []',
      '    for value in values:',
      '        if value >= 0:',
      `            result.append(value * factor + ${i})  # keep`,
      '    return sorted(result, reverse=True)',
      '```',
      '',
    ].join('\n');
    sections.push(section);
    size += section.length + 1;
  }
  return sections.join('\n').slice(0, bytes);
}
