// The relay, injected into the top frame in the bridge's isolated world,
// the only world that sees the native message handler. It passes the host
// object's calls on while the page is on the app's own origin and refuses
// them with the not-allowed message otherwise; the native end checks again.
//
// This file is one function expression; the shell calls it with its settings.
(function installRelay(settings) {
  'use strict';
  const handler = window.webkit.messageHandlers[settings.handler];
  const answer = (envelope) =>
    document.dispatchEvent(new CustomEvent(settings.answerEvent, { detail: envelope }));
  const idOf = (message) => {
    const found = /^\{"id":(\d+)/.exec(message.slice(0, 32));
    return found ? Number(found[1]) : null;
  };
  const rejection = (id, value) => JSON.stringify({ id, ok: false, value: String(value) });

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
      answer(rejection(idOf(message), settings.refusedBefore + name + settings.refusedAfter));
      return;
    }
    handler.postMessage(message).then(
      (envelope) => answer(envelope),
      (error) => answer(rejection(idOf(message), error && error.message ? error.message : error)));
  });
})
