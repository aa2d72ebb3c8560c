// Start-up: renderer and state come with their modules; then the element
// tree, the handlers and the first view of the empty document, then the
// file the program was started with, if any.
import './styles.css';
import './render.js';
import { lookUpElements } from './state.js';
import { writeShell } from './shell.js';
import { attachHandlers, openLaunchDocument, refreshView } from './actions.js';
import { attachLinkHandler } from './links.js';

lookUpElements(writeShell(document.getElementById('app')));
attachHandlers();
attachLinkHandler();
refreshView();
openLaunchDocument();
