// The page's host object, injected into the top frame's own world before the
// page's scripts run: window.quillmereHost.invoke(name, args, options).
//
// A call is its JSON text {"id":N,"name":…,"args":…}, sent as a script
// message through the isolated relay, which alone sees the native message
// handler; the two worlds talk through DOM events that carry strings, and
// the answer comes back as an envelope {"id":N,"ok":…,"value":…}. A call
// that carries a long text offers the relay that text first, as a piece
// event of its own; a relay with shared memory takes it. When it does not,
// the call goes as bytes instead: a POST to the app's own origin whose
// response body is the envelope. Either way the promise resolves with the
// decoded value or rejects with the decoded error value.
//
// This file is one function expression; the shell calls it with its settings.
(function installHost(settings) {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'quillmereHost')) return;
  const post = window.fetch.bind(window);
  const pending = new Map();
  let lastId = 0;

  // Members the answer left out as echoes get back the strings that were sent.
  const settleWith = (envelope) => {
    const settle = pending.get(envelope.id);
    if (!settle) return;
    pending.delete(envelope.id);
    if (envelope.ok && envelope.echo && settle.sent && envelope.value) {
      for (const key of envelope.echo) envelope.value[key] = settle.sent[key];
    }
    if (envelope.ok) settle.resolve(envelope.value);
    else settle.reject(envelope.value);
  };

  document.addEventListener(settings.answerEvent, (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    let envelope;
    try {
      envelope = JSON.parse(detail);
    } catch (error) {
      return;
    }
    settleWith(envelope);
  });

  const encoder = new TextEncoder();

  // The members of a call's arguments that hold a long string: they leave
  // the JSON and go as UTF-8. Most calls carry none; they leave here, before
  // anything is built.
  function longMembers(args) {
    if (Object.prototype.toString.call(args) !== '[object Object]') return [];
    const long = (value) => typeof value === 'string' && value.length >= settings.byteLength;
    const keys = Object.keys(args).filter((key) => long(args[key]));
    return keys.length > 0 && location.origin === settings.appOrigin ? keys : [];
  }

  // The arguments without the long members, and those members alone.
  function split(args, longKeys) {
    const rest = {};
    const sent = {};
    for (const key of Object.keys(args)) {
      if (longKeys.includes(key)) sent[key] = args[key];
      else rest[key] = args[key];
    }
    return { rest, sent };
  }

  // Offers the relay each long string; true when it took them all.
  const offered = (sent) =>
    Object.values(sent).every(
      (text) => !document.dispatchEvent(new CustomEvent(settings.pieceEvent, { detail: text, cancelable: true })));

  // The call as bytes: its long strings first, the header after them
  // (frame_format.h), each written once, straight into the body.
  function framed(id, command, rest, sent) {
    let room = 0;
    for (const text of Object.values(sent)) room += text.length * 3;
    const pieces = [];
    const body = new Uint8Array(room + 64);
    let used = 0;
    for (const key of Object.keys(sent)) {
      const { written } = encoder.encodeInto(sent[key], body.subarray(used));
      pieces.push([key, written]);
      used += written;
    }
    const header = encoder.encode(JSON.stringify({ id, name: command, args: rest, bytes: pieces }));
    const trailer = encoder.encode('\n' + header.byteLength);
    const whole = used + header.byteLength + trailer.byteLength <= body.byteLength
      ? body
      : new Uint8Array(used + header.byteLength + trailer.byteLength);
    if (whole !== body) whole.set(body.subarray(0, used));
    whole.set(header, used);
    whole.set(trailer, used + header.byteLength);
    return { body: whole.subarray(0, used + header.byteLength + trailer.byteLength) };
  }

  // The response body is the envelope; a refused request's is a plain text.
  async function overBytes(id, call) {
    let envelope;
    try {
      const response = await post(settings.endpoint, {
        method: 'POST',
        headers: { 'Content-Type': 'application/octet-stream' },
        body: call.body,
        cache: 'no-store',
        credentials: 'omit',
      });
      const text = await response.text();
      envelope = response.ok ? JSON.parse(text) : { ok: false, value: text };
    } catch (error) {
      envelope = { ok: false, value: String(error && error.message ? error.message : error) };
    }
    settleWith({ id, ok: envelope.ok, value: envelope.value, echo: envelope.echo });
  }

  function invoke(name, args, options) {
    return new Promise((resolve, reject) => {
      const id = ++lastId;
      const command = String(name);
      const sentArgs = args === undefined ? {} : args;
      const longKeys = longMembers(sentArgs);
      let message;
      let sent;
      try {
        if (longKeys.length === 0) {
          message = JSON.stringify({ id, name: command, args: sentArgs });
        } else {
          const parts = split(sentArgs, longKeys);
          sent = parts.sent;
          message = JSON.stringify({ id, name: command, args: parts.rest, bytes: longKeys });
          // The relay's extension refuses a text that is not well-formed,
          // and so must the byte road: the encoder would change it. Such a
          // text goes in the JSON, where the native side refuses it.
          if (!offered(sent)) {
            if (!settings.endpoint || !Object.values(sent).every((text) => text.isWellFormed())) {
              message = JSON.stringify({ id, name: command, args: sentArgs });
            } else {
              const call = framed(id, command, parts.rest, sent);
              pending.set(id, { resolve, reject, sent });
              overBytes(id, call);
              return;
            }
          }
        }
      } catch (error) {
        reject('the arguments of ' + command + ' cannot be sent as JSON');
        return;
      }
      pending.set(id, { resolve, reject, sent });
      document.dispatchEvent(new CustomEvent(settings.callEvent, { detail: message }));
    });
  }

  Object.defineProperty(window, 'quillmereHost', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})
