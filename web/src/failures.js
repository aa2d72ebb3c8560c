// Failed commands are said in the status line, which assistive technology
// announces; nothing else on the page changes.
import { callCommand } from './bridge.js';
import { elements } from './state.js';

export const OPEN_FAILED = '打开失败：';
export const SAVE_FAILED = '保存失败：';

// Calls `name`; a failure shows `prefix` and the command's message and gives
// null, so the action ends as after a cancelled dialog.
export async function callOrSay(prefix, name, args) {
  try {
    return await callCommand(name, args);
  } catch (error) {
    elements.status.textContent = prefix + (typeof error === 'string' ? error : error?.message ?? String(error));
    return null;
  }
}
