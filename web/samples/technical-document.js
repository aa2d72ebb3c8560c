// A technical document of a given size for the window benchmarks: Chinese
// and English prose, wide tables, links, and long fenced code in several
// languages, as in a manual or a design document.

const CODE = [
  ['cpp', (i) => [
    '#include <map>', '#include <string>', '', `namespace store${i} {`,
    'struct Entry { std::string key; long size = 0; bool dirty = false; };',
    'class Cache {', ' public:',
    '  bool put(const std::string& key, long size) {',
    '    auto [it, inserted] = entries_.try_emplace(key, Entry{key, size});',
    '    if (!inserted) it->second.size = size;  // replace in place',
    `    return total_ += size, total_ < ${1000 + i};`, '  }', ' private:',
    '  std::map<std::string, Entry> entries_;', '  long total_ = 0;', '};', `}  // namespace store${i}`]],
  ['python', (i) => [
    'import json', 'from dataclasses import dataclass', '', '@dataclass', `class Record${i}:`,
    '    name: str', '    size: int = 0', '',
    '    def to_json(self) -> str:', '        """Serialise the record for the index."""',
    '        return json.dumps({"name": self.name, "size": self.size}, ensure_ascii=False)', '',
    `def load_${i}(path, limit=${i % 97}):`, '    with open(path, encoding="utf-8") as f:',
    '        return [Record' + i + '(**json.loads(line)) for line in f][:limit]']],
  ['typescript', (i) => [
    `export interface Job${i} { id: number; name: string; tags?: string[] }`, '',
    `export async function runAll${i}(jobs: Job${i}[], limit = ${1 + (i % 8)}): Promise<number> {`,
    '  let done = 0;', '  const queue = [...jobs];',
    '  await Promise.all(Array.from({ length: limit }, async () => {',
    '    for (let job = queue.shift(); job; job = queue.shift()) {',
    '      await fetch(`/api/jobs/${job.id}`, { method: "POST" });', '      done += 1;', '    }', '  }));',
    '  return done;', '}']],
  ['go', (i) => [
    'package main', '', 'import (', '\t"fmt"', '\t"sort"', ')', '',
    `func rank${i}(scores map[string]int) []string {`, '\tnames := make([]string, 0, len(scores))',
    '\tfor name := range scores {', '\t\tnames = append(names, name)', '\t}',
    '\tsort.Slice(names, func(a, b int) bool { return scores[names[a]] > scores[names[b]] })',
    `\tfmt.Println("ranked", len(names), ${i})`, '\treturn names', '}']],
  ['yaml', (i) => [
    `service: worker-${i}`, 'replicas: 3', 'resources:', '  limits: { cpu: "500m", memory: "256Mi" }',
    'env:', `  - name: QUEUE`, `    value: jobs-${i}`, '  - name: RETRIES', '    value: "5"']],
  ['sql', (i) => [
    `CREATE TABLE events_${i} (`, '  id BIGSERIAL PRIMARY KEY,', '  kind TEXT NOT NULL,',
    '  created_at TIMESTAMPTZ DEFAULT now()', ');',
    `SELECT kind, COUNT(*) FROM events_${i} WHERE created_at > now() - interval '1 day' GROUP BY kind;`]],
];

// About `bytes` of UTF-8, in chapters that differ by their number.
export function technicalDocument(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const [language, code] = CODE[i % CODE.length];
    const [language2, code2] = CODE[(i + 3) % CODE.length];
    const chapter = [
      `## ${i}. 模块 ${i} 的设计 Design of module ${i}`,
      '',
      `本节说明模块 ${i} 的职责、接口和限制。它从队列读取任务，按优先级执行，并把结果写入索引；` +
        `详见 [设计文档](https://docs.example.com/modules/${i}) 和 https://example.org/rfc/${i}。` +
        '每个任务最多重试五次，超过限制后进入死信队列，由人工处理。',
      '',
      `The module keeps its state in memory and flushes it every ${i % 60 + 1} seconds. ` +
        `See \`Cache::put\` and \`runAll${i}\` below; both are "safe" to call from any thread -- ` +
        'the lock is taken inside.',
      '',
      '| 参数 Parameter | 类型 Type | 默认值 Default | 说明 Description | 自 Since |',
      '|:---|:---:|---:|:---|---:|',
      `| \`limit\` | int | ${i % 97} | 每批最多任务数 maximum jobs per batch | 1.${i % 10} |`,
      `| \`timeout\` | duration | ${i % 30 + 5}s | 单个任务的超时 time limit of one job | 1.${i % 7} |`,
      '| `retries` | int | 5 | 失败后重试次数 retries after a failure | 2.0 |',
      `| \`queue\` | string | jobs-${i} | 队列名称 name of the queue | 2.${i % 4} |`,
      '',
      '```' + language,
      ...code(i),
      '```',
      '',
      `1. 启动 worker-${i}：\`systemctl start worker-${i}\``,
      '2. 检查日志，确认没有 **错误**',
      '3. 运行下面的脚本：',
      '',
      '```' + language2,
      ...code2(i + 1),
      '```',
      '',
      `> 注意：模块 ${i} 在 1.${i % 10} 之前的版本不支持 \`timeout\`。`,
      '',
    ].join('\n');
    parts.push(chapter);
    size += Buffer.byteLength(chapter, 'utf8') + 1;
  }
  return parts.join('\n');
}
