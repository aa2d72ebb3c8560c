// The bridge's page scripts (src/bridge/scripts/*.js), run in a small stand-in
// for the page's window: how calls leave, how answers settle them, and what
// the relay refuses. The real window runs them in the shell's tests.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { describe, expect, test } from 'vitest';

const script = (name) =>
    readFileSync(new URL(`../../../src/bridge/scripts/${name}.js`, import.meta.url), 'utf8');

const APP_ORIGIN = 'quillmere://localhost';
const ENDPOINT = 'quillmere://localhost/bridge/call';
const HOST_SETTINGS = {
  callEvent: 'call',
  answerEvent: 'answer',
  pieceEvent: 'piece',
  appOrigin: APP_ORIGIN,
  endpoint: ENDPOINT,
  byteLength: 8,
};

// A window with a document that carries events, a location and a fetch
// that answers with `respond(request)`.
function page({ origin = APP_ORIGIN, respond } = {}) {
  const document = new EventTarget();
  const requests = [];
  const window = {
    document,
    location: { origin },
    CustomEvent,
    TextEncoder,
    fetch: async (url, init) => {
      const request = { url, ...init };
      requests.push(request);
      return respond(request);
    },
  };
  window.window = window;
  const context = vm.createContext(window);
  const run = (name, settings) => vm.runInContext(script(name), context)(settings);
  const calls = [];
  document.addEventListener('call', (event) => calls.push(event.detail));
  const answer = (envelope) =>
    document.dispatchEvent(new CustomEvent('answer', { detail: JSON.stringify(envelope) }));
  return { window, run, calls, requests, answer };
}

// Reads a body as the native side does: strings, header, header length.
function unframe(body) {
  const bytes = new Uint8Array(body);
  const text = new TextDecoder();
  const newline = bytes.lastIndexOf(10);
  const headerLength = Number(text.decode(bytes.subarray(newline + 1)));
  const header = JSON.parse(text.decode(bytes.subarray(newline - headerLength, newline)));
  let offset = 0;
  for (const [member, length] of header.bytes) {
    header.args[member] = text.decode(bytes.subarray(offset, offset + length));
    offset += length;
  }
  expect(offset).toBe(newline - headerLength);
  return header;
}

const settled = (promise) =>
  promise.then((value) => ['resolved', value], (error) => ['rejected', error]);

describe('host object', () => {
  test('a small call goes as a message and settles by its number', async () => {
    const p = page({ respond: () => { throw new Error('no request expected'); } });
    p.run('host_object', HOST_SETTINGS);
    const host = p.window.quillmereHost;
    const first = settled(host.invoke('read_image_data', { path: '/a.png' }));
    const second = settled(host.invoke('open_document'));
    expect(p.calls.map((c) => JSON.parse(c))).toEqual([
      { id: 1, name: 'read_image_data', args: { path: '/a.png' } },
      { id: 2, name: 'open_document', args: {} },
    ]);
    p.answer({ id: 2, ok: true, value: null });
    p.answer({ id: 1, ok: false, value: '图片路径必须是绝对路径' });
    p.answer({ id: 1, ok: true, value: 'late' }); // settled already: ignored
    expect(await first).toEqual(['rejected', '图片路径必须是绝对路径']);
    expect(await second).toEqual(['resolved', null]);
    expect(p.requests).toEqual([]);
  });

  test('a long text goes as bytes and comes back as the same string', async () => {
    const text = '中文 "quoted" \\ 😀 line\n'.repeat(3);
    const p = page({
      respond: (request) => {
        const call = unframe(request.body);
        expect(call).toEqual({ id: 1, name: 'save_document', args: { path: '/a.md', text }, bytes: [['text', new TextEncoder().encode(text).byteLength]] });
        const envelope = { id: null, ok: true, value: { path: '/a.md', text: null, encoding: 'UTF-8' }, echo: ['text'] };
        return new Response(JSON.stringify(envelope), { status: 200 });
      },
    });
    p.run('host_object', HOST_SETTINGS);
    const saved = await p.window.quillmereHost.invoke('save_document', { path: '/a.md', text });
    expect(saved).toEqual({ path: '/a.md', text, encoding: 'UTF-8' });
    expect(Object.keys(saved)).toEqual(['path', 'text', 'encoding']);
    expect(p.requests).toHaveLength(1);
    expect(p.requests[0]).toMatchObject({ url: ENDPOINT, method: 'POST' });
    expect(p.calls).toEqual([]);
  });

  test('two long texts in one call go in order', async () => {
    let seen;
    const p = page({
      respond: (request) => {
        seen = unframe(request.body);
        return new Response('{"id":null,"ok":true,"value":1}');
      },
    });
    p.run('host_object', HOST_SETTINGS);
    await p.window.quillmereHost.invoke('x', { a: 'é'.repeat(9), n: 3, b: 'z'.repeat(20) });
    expect(seen.args).toEqual({ n: 3, a: 'é'.repeat(9), b: 'z'.repeat(20) });
    expect(seen.bytes).toEqual([['a', 18], ['b', 20]]);
  });

  test('a long text a relay takes goes as a piece before its call, and its echo comes back', async () => {
    const text = '中文 "quoted" \\ 😀'.repeat(3);
    const p = page({ respond: () => { throw new Error('no request expected'); } });
    const pieces = [];
    p.window.document.addEventListener('piece', (event) => {
      pieces.push(event.detail);
      event.preventDefault();
    });
    p.run('host_object', HOST_SETTINGS);
    const saving = p.window.quillmereHost.invoke('save_document', { path: '/a.md', text, n: 1 });
    expect(pieces).toEqual([text]);
    expect(JSON.parse(p.calls[0])).toEqual({ id: 1, name: 'save_document', args: { path: '/a.md', n: 1 }, bytes: ['text'] });
    p.answer({ id: 1, ok: true, value: { path: '/a.md', text: null, encoding: 'UTF-8' }, echo: ['text'] });
    expect(await saving).toEqual({ path: '/a.md', text, encoding: 'UTF-8' });
    expect(p.requests).toEqual([]);
  });

  const messageRows = [
    ['a short text', { text: 'short' }, APP_ORIGIN],
    ['an unpaired surrogate, refused natively as before', { text: 'abcdefgh\uD800' }, APP_ORIGIN],
    ['arguments that are not a plain object', ['a long string here'], APP_ORIGIN],
    ['a page of another origin', { text: 'a long string here' }, 'http://127.0.0.1:9'],
  ];
  test.each(messageRows)('%s goes as a message', (row, args, origin) => {
    const p = page({ origin, respond: () => { throw new Error('no request expected'); } });
    p.run('host_object', HOST_SETTINGS);
    p.window.quillmereHost.invoke('save_document', args);
    expect(p.requests).toEqual([]);
    expect(JSON.parse(p.calls[0])).toEqual({ id: 1, name: 'save_document', args });
  });

  test('without an endpoint every call goes as a message', () => {
    const p = page({ respond: () => { throw new Error('no request expected'); } });
    p.run('host_object', { ...HOST_SETTINGS, endpoint: '' });
    p.window.quillmereHost.invoke('save_document', { text: 'a long string here' });
    expect(p.requests).toEqual([]);
    expect(p.calls).toHaveLength(1);
  });

  const failureRows = [
    ['a refused request rejects with its text', () => new Response('Forbidden', { status: 403 }), ['rejected', 'Forbidden']],
    ['a rejection in the envelope', () => new Response('{"id":null,"ok":false,"value":"bridge message is malformed"}'), ['rejected', 'bridge message is malformed']],
    ['a failed request rejects with its message', () => { throw new TypeError('Load failed'); }, ['rejected', 'Load failed']],
  ];
  test.each(failureRows)('%s', async (row, respond, expected) => {
    const p = page({ respond });
    p.run('host_object', HOST_SETTINGS);
    expect(await settled(p.window.quillmereHost.invoke('save_document', { text: 'a long string here' }))).toEqual(expected);
  });

  test('arguments that cannot be JSON are refused in the page', async () => {
    const p = page({ respond: () => { throw new Error('no request expected'); } });
    p.run('host_object', HOST_SETTINGS);
    expect(await settled(p.window.quillmereHost.invoke('x', { n: 1n }))).toEqual(['rejected', 'the arguments of x cannot be sent as JSON']);
    expect(await settled(p.window.quillmereHost.invoke('x', { n: 1n, text: 'a long string here' }))).toEqual(['rejected', 'the arguments of x cannot be sent as JSON']);
  });

  test('the host object is fixed and installed once', () => {
    const p = page({ respond: () => new Response('') });
    p.run('host_object', HOST_SETTINGS);
    const host = p.window.quillmereHost;
    p.run('host_object', HOST_SETTINGS);
    expect(p.window.quillmereHost).toBe(host);
    expect(Object.isFrozen(host)).toBe(true);
    expect(Object.getOwnPropertyDescriptor(p.window, 'quillmereHost')).toMatchObject({ writable: false, configurable: false, enumerable: false });
  });
});

describe('relay', () => {
  const RELAY_SETTINGS = {
    callEvent: 'call',
    answerEvent: 'answer',
    pieceEvent: 'piece',
    shared: 'quillmereShared',
    appOrigin: APP_ORIGIN,
    handler: 'quillmere',
    refusedBefore: 'command ',
    refusedAfter: ' not allowed for this window and origin',
  };
  // `shared` stands in for the extension's functions, when given.
  function relayPage(origin, reply, shared) {
    const p = page({ origin, respond: () => { throw new Error('no request expected'); } });
    const posted = [];
    p.window.webkit = { messageHandlers: { quillmere: { postMessage: async (message) => { posted.push(message); return reply(message); } } } };
    if (shared) p.window.quillmereShared = shared;
    const answers = [];
    p.window.document.addEventListener('answer', (event) => answers.push(JSON.parse(event.detail)));
    p.run('relay', RELAY_SETTINGS);
    const send = (message) => p.window.document.dispatchEvent(new CustomEvent('call', { detail: message }));
    const offer = (text) => !p.window.document.dispatchEvent(new CustomEvent('piece', { detail: text, cancelable: true }));
    return { posted, answers, send, offer };
  }

  // The extension's functions, answering each call with `reply(call)`:
  // the JSON text of a small call, the bytes of a framed one.
  function sharedStandIn(reply) {
    const sent = [];
    const answer = (call, done) => {
      const [envelope, reason] = reply(call);
      setTimeout(() => done(envelope, reason), 0);
    };
    return {
      sent,
      call: (text, done) => { sent.push(text); answer(text, done); return true; },
      // As the extension does: the texts as UTF-8, then the header, its
      // parts joined by the texts' lengths in bytes, then its length.
      callWithTexts: (parts, texts, done) => {
        const encoder = new TextEncoder();
        const encoded = texts.map((text) => encoder.encode(text));
        const header = parts.map((part, index) => part + (index < encoded.length ? encoded[index].byteLength : '')).join('');
        const bytes = new Uint8Array(Buffer.concat([...encoded, encoder.encode(header + '\n' + encoder.encode(header).byteLength)]));
        sent.push(bytes);
        answer(bytes, done);
        return true;
      },
    };
  }

  test('with the extension a small call goes inline, a long one framed', async () => {
    const shared = sharedStandIn((call) =>
      [typeof call === 'string' ? '{"id":1,"ok":true,"value":"small"}' : JSON.stringify({ id: unframe(call).id, ok: true, value: unframe(call).args })]);
    const r = relayPage(APP_ORIGIN, () => { throw new Error('no post expected'); }, shared);
    r.send('{"id":1,"name":"open_document","args":{}}');
    expect(r.offer('é'.repeat(9))).toBe(true);
    expect(r.offer('z'.repeat(20))).toBe(true);
    r.send('{"id":2,"name":"x","args":{"n":3},"bytes":["a","b"]}');
    await tick();
    expect(r.posted).toEqual([]);
    expect(shared.sent[0]).toBe('{"id":1,"name":"open_document","args":{}}');
    expect(unframe(shared.sent[1].buffer)).toEqual({ id: 2, name: 'x', args: { n: 3, a: 'é'.repeat(9), b: 'z'.repeat(20) }, bytes: [['a', 18], ['b', 20]] });
    expect(r.answers).toEqual([{ id: 1, ok: true, value: 'small' }, { id: 2, ok: true, value: { n: 3, a: 'é'.repeat(9), b: 'z'.repeat(20) } }]);
  });

  const sharedFailureRows = [
    ['an answer without the call\'s number gets it', ['{"id":null,"ok":false,"value":"bridge message is malformed"}'], { id: 7, ok: false, value: 'bridge message is malformed' }],
    ['a call that got no answer is rejected', [null, 'the web view is gone'], { id: 7, ok: false, value: 'the web view is gone' }],
  ];
  test.each(sharedFailureRows)('%s', async (row, reply, expected) => {
    const r = relayPage(APP_ORIGIN, () => { throw new Error('no post expected'); }, sharedStandIn(() => reply));
    r.send('{"id":7,"name":"open_document","args":{}}');
    await tick();
    expect(r.answers).toEqual([expected]);
  });

  test('a call the extension cannot send goes whole as a script message', async () => {
    const refusing = { call: () => false, callWithTexts: () => false };
    const r = relayPage(APP_ORIGIN, (message) => JSON.stringify({ id: JSON.parse(message).id, ok: true, value: null }), refusing);
    r.send('{"id":1,"name":"open_document","args":{}}');
    expect(r.offer('é'.repeat(9))).toBe(true);
    r.send('{"id":2,"name":"x","args":{"n":3},"bytes":["a"]}');
    await tick();
    expect(r.posted.map((m) => JSON.parse(m))).toEqual([
      { id: 1, name: 'open_document', args: {} },
      { id: 2, name: 'x', args: { n: 3, a: 'é'.repeat(9) } },
    ]);
    expect(r.answers).toEqual([{ id: 1, ok: true, value: null }, { id: 2, ok: true, value: null }]);
  });

  test('without the extension the relay takes no piece', () => {
    const r = relayPage(APP_ORIGIN, () => '{"id":1,"ok":true,"value":null}');
    expect(r.offer('a long text')).toBe(false);
  });
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

  test('passes calls on from the app origin and hands back the envelope', async () => {
    const r = relayPage(APP_ORIGIN, () => '{"id":3,"ok":true,"value":null}');
    r.send('{"id":3,"name":"open_document","args":{}}');
    await tick();
    expect(r.posted).toEqual(['{"id":3,"name":"open_document","args":{}}']);
    expect(r.answers).toEqual([{ id: 3, ok: true, value: null }]);
  });

  test('a failed post rejects the call by its number', async () => {
    const r = relayPage(APP_ORIGIN, () => { throw new Error('gone'); });
    r.send('{"id":4,"name":"open_document","args":{}}');
    await tick();
    expect(r.answers).toEqual([{ id: 4, ok: false, value: 'gone' }]);
  });

  const refusedRows = [
    ['a named call', '{"id":5,"name":"open_document","args":{}}', { id: 5, ok: false, value: 'command open_document not allowed for this window and origin' }],
    ['an unreadable call', '{"id":6,"name":', { id: 6, ok: false, value: 'command  not allowed for this window and origin' }],
  ];
  test.each(refusedRows)('refuses %s from another origin without posting', async (row, message, expected) => {
    const r = relayPage('http://127.0.0.1:9', () => { throw new Error('no post expected'); });
    r.send(message);
    await tick();
    expect(r.posted).toEqual([]);
    expect(r.answers).toEqual([expected]);
  });
});

describe('dialog service', () => {
  test('alert and confirm become bridge calls', async () => {
    const p = page({ respond: () => new Response('') });
    const invoked = [];
    p.window.quillmereHost = { invoke: (name, args) => { invoked.push([name, args]); return Promise.resolve(true); } };
    p.run('dialog_service');
    p.window.alert('hello');
    p.window.alert();
    expect(await p.window.confirm(7)).toBe(true);
    expect(invoked).toEqual([
      ['dialog.message', { message: 'hello' }],
      ['dialog.message', { message: '' }],
      ['dialog.confirm', { message: '7' }],
    ]);
  });
});

describe('WebView2 relay', () => {
  // The page's window in WebView2: chrome.webview posts to the native side
  // and hands its answers to 'message' listeners.
  function webviewPage(origin = APP_ORIGIN) {
    const p = page({ origin, respond: () => { throw new Error('no request expected'); } });
    const webview = new EventTarget();
    const posted = [];
    webview.postMessage = (message) => posted.push(message);
    p.window.chrome = { webview };
    const reply = (envelope) => {
      const event = new Event('message');
      event.data = JSON.stringify(envelope);
      webview.dispatchEvent(event);
    };
    p.run('host_object', { ...HOST_SETTINGS, endpoint: '' });
    p.run('webview2_relay', {
      callEvent: 'call',
      answerEvent: 'answer',
      appOrigin: APP_ORIGIN,
      refusedBefore: 'command ',
      refusedAfter: ' not allowed for this window and origin',
    });
    return { ...p, posted, reply };
  }

  test('calls go out as web messages and answers settle them', async () => {
    const p = webviewPage();
    const host = p.window.quillmereHost;
    const open = settled(host.invoke('open_document'));
    const image = settled(host.invoke('read_image_data', { path: 'C:\\a.png' }));
    expect(p.posted.map((m) => JSON.parse(m))).toEqual([
      { id: 1, name: 'open_document', args: {} },
      { id: 2, name: 'read_image_data', args: { path: 'C:\\a.png' } },
    ]);
    p.reply({ id: 2, ok: false, value: '图片不存在' });
    p.reply({ id: 1, ok: true, value: null });
    expect(await open).toEqual(['resolved', null]);
    expect(await image).toEqual(['rejected', '图片不存在']);
  });

  test('a long text goes inside the message, since there is no byte road', async () => {
    const p = webviewPage();
    const text = '长文本'.repeat(10);
    const save = settled(p.window.quillmereHost.invoke('save_document', { path: null, text }));
    expect(p.requests).toEqual([]);
    expect(JSON.parse(p.posted[0])).toEqual({ id: 1, name: 'save_document', args: { path: null, text } });
    p.reply({ id: 1, ok: true, value: { path: 'C:\\a.md', text, encoding: 'UTF-8' } });
    expect((await save)[1].text).toBe(text);
  });

  test('a page of another origin is refused before anything is posted', async () => {
    const p = webviewPage('https://example.com');
    const result = await settled(p.window.quillmereHost.invoke('open_document'));
    expect(result).toEqual(['rejected', 'command open_document not allowed for this window and origin']);
    expect(p.posted).toEqual([]);
  });
});
