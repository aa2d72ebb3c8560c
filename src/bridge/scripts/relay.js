// The relay, injected into the top frame in the bridge's isolated world,
// the only world that sees the native message handler. It passes the host
// object's calls on while the page is on the app's own origin and refuses
// them with the not-allowed message otherwise; the native end checks again.
//
// Where the web process runs the bridge's extension, its functions are in
// this world and every call goes through them as a user message. A call's
// long strings then come first, each as a piece event the relay takes
// (cancels), and go to the extension, which writes them once, as UTF-8,
// into shared memory; the call event that follows names them. Without the
// extension the relay takes no pieces, so the host object sends such calls
// as bytes over the scheme.
//
// This file is one function expression; the shell calls it with its settings.
(function installRelay(settings) {
  'use strict';
  const handler = window.webkit.messageHandlers[settings.handler];
  const shared = settings.shared && Object.prototype.hasOwnProperty.call(globalThis, settings.shared)
    ? globalThis[settings.shared]
    : null;
  let pieces = [];

  const answer = (envelope) =>
    document.dispatchEvent(new CustomEvent(settings.answerEvent, { detail: envelope }));
  const idOf = (message) => {
    const found = /^\{"id":(\d+)/.exec(message.slice(0, 32));
    return found ? Number(found[1]) : null;
  };
  const rejection = (id, value) => JSON.stringify({ id, ok: false, value: String(value) });

  const post = (message) =>
    handler.postMessage(message).then(
      (envelope) => answer(envelope),
      (error) => answer(rejection(idOf(message), error && error.message ? error.message : error)));

  // The extension answers with the envelope, or with null and a reason. An
  // envelope without the call's number (a call refused before it was read)
  // gets it back here.
  const settleShared = (id) => (envelope, reason) => {
    if (typeof envelope !== 'string') {
      answer(rejection(id, reason));
    } else if (envelope.startsWith('{"id":null,')) {
      answer(JSON.stringify({ ...JSON.parse(envelope), id }));
    } else {
      answer(envelope);
    }
  };

  // The call's long strings as UTF-8, then its header with their lengths
  // in bytes, then the header's length (frame_format.h). The extension
  // writes the strings as UTF-8 and puts their lengths between the
  // header's parts. A call the extension could not send goes whole as a
  // script message.
  function sendFramed(message, texts) {
    const { bytes: names, ...call } = JSON.parse(message);
    const open = JSON.stringify({ ...call, bytes: [] }).slice(0, -2);
    const parts = names.map((name, index) => (index === 0 ? open : '],') + '[' + JSON.stringify(name) + ',');
    parts.push(names.length === 0 ? open + ']}' : ']]}');
    if (shared.callWithTexts(parts, texts, settleShared(call.id))) return;
    texts.forEach((text, index) => { call.args[names[index]] = text; });
    post(JSON.stringify(call));
  }

  if (shared) {
    document.addEventListener(settings.pieceEvent, (event) => {
      if (typeof event.detail !== 'string' || location.origin !== settings.appOrigin) return;
      pieces.push(event.detail);
      event.preventDefault();
    });
  }

  document.addEventListener(settings.callEvent, (event) => {
    const message = event.detail;
    const texts = pieces;
    pieces = [];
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
    if (shared) {
      try {
        if (texts.length > 0) sendFramed(message, texts);
        else if (!shared.call(message, settleShared(idOf(message)))) post(message);
      } catch (error) {
        answer(rejection(idOf(message), error && error.message ? error.message : error));
      }
      return;
    }
    post(message);
  });
})
