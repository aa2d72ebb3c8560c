// Renders one text at a time off the page's thread and posts its HTML back
// in the order the page places it (see render-batches.js), each message
// marked with the render token it belongs to.
import { renderInBatches } from './render-batches.js';

onmessage = (event) => {
  const { token } = event.data;
  try {
    renderInBatches(event.data, (message) => postMessage({ token, ...message }));
  } catch (error) {
    postMessage({ token, failed: String(error) });
  }
};
