// Speaks the WebDriver protocol to WebKitWebDriver with plain fetch, and
// small helpers shared by the window tests. Needs Node 18 or later.
import { spawn, spawnSync } from 'node:child_process';
import net from 'node:net';

export function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exit(1);
}

export function check(condition, message) {
  if (!condition) fail(message);
  console.log(`ok: ${message}`);
}

// JSON text with object members sorted, so member order does not matter.
function canonical(value) {
  return JSON.stringify(value, (key, v) =>
    v && typeof v === 'object' && !Array.isArray(v)
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]]))
      : v);
}

export function equal(actual, expected, message) {
  const a = canonical(actual);
  const e = canonical(expected);
  if (a !== e) fail(`${message}: expected ${e}, got ${a}`);
  console.log(`ok: ${message}`);
}

// Polls `probe` until it gives a truthy value; generous limit, no fixed sleeps.
export async function waitFor(probe, what, limitMs = 60000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    let value;
    try {
      value = await probe();
    } catch (error) {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() > deadline) fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// One WebDriver session against the automation-enabled test program.
export class Session {
  static async start(binary) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--replace-on-new-session'], {
      stdio: ['ignore', 'inherit', 'inherit'],
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver to listen');
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary, args: ['--automation'] },
          },
        },
      }),
    });
    const body = await response.json();
    if (!response.ok) {
      driver.kill();
      fail(`cannot create a WebDriver session: ${JSON.stringify(body)}`);
    }
    return new Session(driver, base, body.value.sessionId);
  }

  constructor(driver, base, id) {
    this.driver = driver;
    this.url = `${base}/session/${id}`;
  }

  async command(method, path, body) {
    const response = await fetch(this.url + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }

  // Runs `script` (a function body) in the page and gives its return value.
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Like execute, for a body that ends by calling arguments[arguments.length - 1].
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  async end() {
    try {
      await this.command('DELETE', '');
    } finally {
      this.driver.kill();
    }
  }
}

// The id of the visible top-level window titled exactly `title`, if any.
export function findWindow(title) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], {
    encoding: 'utf8',
  });
  return found.stdout.split('\n').filter(Boolean)[0];
}

export function windowSize(id) {
  const info = spawnSync('xwininfo', ['-id', id], { encoding: 'utf8' }).stdout;
  const width = Number(/Width:\s+(\d+)/.exec(info)?.[1]);
  const height = Number(/Height:\s+(\d+)/.exec(info)?.[1]);
  return { width, height };
}
