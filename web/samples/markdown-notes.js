// Markdown notes of a given size for the window benchmarks: headings, prose
// in two languages, lists, tables and code in several languages.

// About `bytes` of UTF-8, in sections that differ by their number.
export function markdownNotes(bytes) {
  const fences = [
    ['python', 'def scale(values, factor=3):\n    """Scale and keep the positive ones."""\n    return [v * factor for v in values if v > 0]'],
    ['js', 'export function debounce(fn, ms) {\n  let timer;\n  return (...args) => { clearTimeout(timer); timer = setTimeout(() => fn(...args), ms); };\n}'],
    ['cpp', '#include <vector>\nint sum(const std::vector<int>& v) {\n  int total = 0;\n  for (int x : v) total += x;  // plain loop\n  return total;\n}'],
    ['rust', 'fn main() {\n    let words: Vec<&str> = "a b c".split(\' \').collect();\n    println!("{:?}", words);\n}'],
    ['bash', 'for f in *.md; do\n  wc -c "$f" | sort -n\ndone'],
    ['sql', 'SELECT name, COUNT(*) AS n\nFROM notes WHERE size > 1024\nGROUP BY name ORDER BY n DESC;'],
  ];
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const [language, code] = fences[i % fences.length];
    const section = [
      `## 第 ${i} 节 Section ${i}`,
      '',
      `这是第 ${i} 节的正文，记录一些想法和链接 https://example.com/notes/${i}，其中夹着 *English words* and \`inline code ${i}\`。`,
      `A second sentence with **bold** text, a [link](https://example.org/${i}) and "quotes" -- as notes have.`,
      '',
      `- 要点一 item ${i}`,
      `- 要点二 with \`code\``,
      '',
      '| 名称 | 大小 | 说明 |',
      '|:-----|-----:|------|',
      `| alpha${i} | ${i * 3} | 第一行 |`,
      `| beta${i} | ${i * 7} | ~~旧的~~ 新的 |`,
      '',
      '```' + language,
      code,
      '```',
      '',
    ].join('\n');
    parts.push(section);
    size += Buffer.byteLength(section, 'utf8') + 1;
  }
  return parts.join('\n');
}
