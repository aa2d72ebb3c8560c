// Preview stage: the render worker's entry.
//
// Renders one text at a time off the page's thread and posts its HTML back
// in the order the page places it (see batches.js), each message
// marked with the render token it belongs to.
import { renderInBatches } from './batches.js';
import { markdownRenderer } from './markdown.js';

// A little of everything the renderer meets, rendered when the worker
// starts: the first real render then runs compiled code, not cold code.
const WARM_UP_TEXT = [
  '# Notes', '', 'Some *emphasis*, **strong**, `code`, a [link](https://example.com) and www.example.com.', '',
  '- one', '- two', '  1. nested', '', '> quoted', '', '| a | b |', '|---|--:|', '| 1 | 2 |', '',
  '```js', 'const x = { a: 1, b: [2, 3] }; // note', 'function f(y) { return y * 2; }', '```', '',
  '```python', 'def f(y):', '    return [i for i in range(y)]', '```', '',
  '```json', '{ "a": [1, 2, "three"], "b": null }', '```', '', '![picture](images/a.png) "quoted" -- text...', '',
].join('\n');
const WARM_UP_ROUNDS = 20;

onmessage = (event) => {
  if (event.data.warmUp) {
    for (let i = 0; i < WARM_UP_ROUNDS; i += 1) markdownRenderer.render(WARM_UP_TEXT);
    return;
  }
  const { token } = event.data;
  try {
    renderInBatches(event.data, (message) => postMessage({ token, ...message }));
  } catch (error) {
    postMessage({ token, failed: String(error) });
  }
};
