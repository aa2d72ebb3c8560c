// Preview stage: the render worker's entry.
//
// Renders one text at a time off the page's thread and posts its HTML back
// in the order the page places it (see batches.js), each message
// marked with the render token it belongs to.
import { renderInBatches } from './batches.js';
import { markdownRenderer, warmUpSteps } from './markdown.js';

// WebKit compiles the renderer's code in tiers as it runs: a 100 KB render
// took 310 ms in a worker warmed with 20 rounds of the sample, 240 ms after
// 200. The rounds go a step at a time (20 rounds, 120–150 ms), so a render
// asked for meanwhile waits for one step at most.
const WARM_UP_STEPS = 10;
const ROUNDS_A_STEP = 20;

function warmUp(sample, steps) {
  if (steps === 0) return;
  for (let i = 0; i < ROUNDS_A_STEP; i += 1) sample();
  setTimeout(() => warmUp(sample, steps - 1), 0);
}

onmessage = (event) => {
  if (event.data.warmUp) {
    // Languages are left cold: the worker meets them in the middle of a
    // long render, where compiling one costs little beside the parse.
    const [sample] = warmUpSteps(markdownRenderer);
    warmUp(sample, WARM_UP_STEPS);
    return;
  }
  const { token } = event.data;
  try {
    renderInBatches(event.data, (message) => postMessage({ token, ...message }));
  } catch (error) {
    postMessage({ token, failed: String(error) });
  }
};
