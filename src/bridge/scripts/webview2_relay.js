// The relay of the WebView2 shell, injected into the top frame's own world
// after the host object: WebView2 has no isolated script worlds, so the
// native end alone guards the bridge. Calls go out as web messages while
// the page is on the app's own origin and are refused with the not-allowed
// message otherwise; the native end checks the sender's address again.
// Answers come back as web messages holding the envelope.
//
// This file is one function expression; the shell calls it with its settings.
(function installWebView2Relay(settings) {
  'use strict';
  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const answer = (envelope) =>
    document.dispatchEvent(new CustomEvent(settings.answerEvent, { detail: envelope }));
  const idOf = (message) => {
    const found = /^\{"id":(\d+)/.exec(message.slice(0, 32));
    return found ? Number(found[1]) : null;
  };

  webview.addEventListener('message', (event) => {
    if (typeof event.data === 'string') answer(event.data);
  });

  document.addEventListener(settings.callEvent, (event) => {
    const message = event.detail;
    if (typeof message !== 'string') return;
    if (location.origin !== settings.appOrigin) {
      let name = '';
      try {
        name = String(JSON.parse(message).name);
      } catch (error) {
        // An unreadable call is refused without a name.
      }
      const value = settings.refusedBefore + name + settings.refusedAfter;
      answer(JSON.stringify({ id: idOf(message), ok: false, value }));
      return;
    }
    webview.postMessage(message);
  });
})
