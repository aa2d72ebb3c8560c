// Preview stage: the render worker's entry.
//
// Renders one text at a time off the page's thread and posts its HTML back
// in the order the page places it (see batches.js), each message
// marked with the render token it belongs to.
import { renderInBatches } from './batches.js';
import { markdownRenderer, warmUpSteps } from './markdown.js';

const WARM_UP_ROUNDS = 20;

onmessage = (event) => {
  if (event.data.warmUp) {
    // Languages are left cold: the worker meets them in the middle of a
    // long render, where compiling one costs little beside the parse.
    const [sample] = warmUpSteps(markdownRenderer);
    for (let i = 0; i < WARM_UP_ROUNDS; i += 1) sample();
    return;
  }
  const { token } = event.data;
  try {
    renderInBatches(event.data, (message) => postMessage({ token, ...message }));
  } catch (error) {
    postMessage({ token, failed: String(error) });
  }
};
