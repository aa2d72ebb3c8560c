// The page's host object, injected into the top frame's own world before the
// page's scripts run: window.quillmereHost.invoke(name, args, options).
//
// A call is its JSON text {"id":N,"name":…,"args":…}, sent as a script
// message through the isolated relay, which alone sees the native message
// handler; the two worlds talk through DOM events that carry strings, and
// the answer comes back as an envelope {"id":N,"ok":…,"value":…}. A call
// that carries a long text goes as bytes instead: a POST to the app's own
// origin whose response body is the envelope. Either way the promise
// resolves with the decoded value or rejects with the decoded error value.
//
// This file is one function expression; the shell calls it with its settings.
(function installHost(settings) {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'quillmereHost')) return;
  const post = window.fetch.bind(window);
  const pending = new Map();
  let lastId = 0;

  const settleWith = (envelope) => {
    const settle = pending.get(envelope.id);
    if (!settle) return;
    pending.delete(envelope.id);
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

  // The call as bytes when its arguments hold a long, well-formed string:
  // such strings leave the JSON and go as UTF-8, the header after them
  // (bridge_frame.h), each written once, straight into the body. Nothing
  // when the call has none; it then goes as a script message.
  function framed(id, command, args) {
    if (!settings.endpoint || Object.prototype.toString.call(args) !== '[object Object]') return null;
    const keys = Object.keys(args);
    const long = (value) =>
      typeof value === 'string' && value.length >= settings.byteLength && value.isWellFormed();
    // Most calls carry nothing long; they leave here, before anything is built.
    const longKeys = keys.filter((key) => long(args[key]));
    if (longKeys.length === 0 || location.origin !== settings.appOrigin) return null;
    const rest = {};
    const sent = {};
    let room = 0;
    for (const key of keys) {
      const value = args[key];
      if (longKeys.includes(key)) {
        sent[key] = value;
        room += value.length * 3;
      } else {
        rest[key] = value;
      }
    }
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
    return { body: whole.subarray(0, used + header.byteLength + trailer.byteLength), sent };
  }

  // The response body is the envelope; a refused request's is a plain text.
  // Members the answer left out as echoes get back the strings that were sent.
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
      for (const key of envelope.echo || []) envelope.value[key] = call.sent[key];
    } catch (error) {
      envelope = { ok: false, value: String(error && error.message ? error.message : error) };
    }
    settleWith({ id, ok: envelope.ok, value: envelope.value });
  }

  function invoke(name, args, options) {
    return new Promise((resolve, reject) => {
      const id = ++lastId;
      const command = String(name);
      const sentArgs = args === undefined ? {} : args;
      let call = null;
      let message = null;
      try {
        call = framed(id, command, sentArgs);
        if (!call) message = JSON.stringify({ id, name: command, args: sentArgs });
      } catch (error) {
        reject('the arguments of ' + command + ' cannot be sent as JSON');
        return;
      }
      pending.set(id, { resolve, reject });
      if (call) overBytes(id, call);
      else document.dispatchEvent(new CustomEvent(settings.callEvent, { detail: message }));
    });
  }

  Object.defineProperty(window, 'quillmereHost', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})
