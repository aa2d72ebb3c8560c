// The file-dialog service's page script, run in the page's own world after
// the host object: window.alert and window.confirm become bridge calls.
//
// This file is one function expression; the shell calls it with no settings.
(function installDialogs() {
  'use strict';
  const host = window.quillmereHost;
  if (!host) return;
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = (message) => {
    host.invoke('dialog.message', { message: text(message) }).catch(() => {});
  };
  window.confirm = (message) => host.invoke('dialog.confirm', { message: text(message) });
})
