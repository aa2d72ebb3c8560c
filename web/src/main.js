// Start-up: state comes with its module; then the element tree, the
// handlers and the first view of the empty document, then the file the
// program was started with, if any. The preview's renderer follows once the
// page is on screen, then the worker that renders long texts, and the renderer
// warms up a step at a time.
import './styles.css';
import './preview/code-colours.css';
import { lookUpElements } from './state.js';
import { writePageElements } from './page-elements.js';
import { attachHandlers, openLaunchDocument, refreshView } from './actions.js';
import { attachLinkHandler } from './links.js';
import { loadRendererAfterFirstPaint } from './preview/loader.js';
import { prepareRenderWorker, warmUpPreview } from './preview/view.js';

lookUpElements(writePageElements(document.getElementById('app')));
attachHandlers();
attachLinkHandler();
refreshView();
openLaunchDocument();
loadRendererAfterFirstPaint(() => {
  prepareRenderWorker();
  warmUpPreview();
});
