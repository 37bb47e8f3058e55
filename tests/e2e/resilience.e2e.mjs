// What a misbehaving page cannot do: send messages that are too deep or too large, reach a
// server on this machine, or leave the window blank when its web process dies.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startSession } from './harness.mjs';

let session;
let browser;

async function pageReady() {
  await browser.waitUntil(async () => {
    try {
      return (await browser.execute(() => document.readyState)) === 'complete' &&
        (await browser.execute(() => Boolean(window.testPage)));
    } catch {
      return false;  // the page is being loaded again
    }
  }, { timeout: 20000, interval: 200 });
}

before(async () => {
  session = await startSession();
  browser = session.browser;
  await pageReady();
});
after(async () => {
  await session?.stop();
});

function invoke(cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.testPage.invoke(c, a).then(
      (value) => done({ ok: true, value }),
      (e) => done({ ok: false, message: e instanceof Error ? e.message : `not an Error: ${String(e)}` }));
  }, cmd, args ?? {});
}

// The pids of the processes below `pid`, from /proc.
function descendants(pid) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const below = (p) => { for (let q = parent.get(p); q !== undefined; q = parent.get(q)) if (q === pid) return true; return false; };
  return [...parent.keys()].filter(below);
}

function webProcesses() {
  return descendants(session.driverPid).filter((p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, 'utf8').trim().startsWith('WebKitWebProces');
    } catch {
      return false;
    }
  });
}

describe('the bridge bounds', () => {
  test('over-deep and over-large messages get argument errors and the page keeps answering', async () => {
    for (const depth of [1000, 50000, 1000000]) {
      const got = await browser.executeAsync((d, done) => {
        let v = [];
        for (let i = 1; i < d; i++) v = [v];
        setTimeout(() => done('no answer in 5 s'), 5000);
        try {
          window.testPage.invoke('get_config', { key: v }).then(
            () => done('resolved'), (e) => done(`rejected ${e instanceof Error ? e.message : String(e)}`));
        } catch (e) {
          done(`threw ${e.name}: ${e.message}`);
        }
      }, depth);
      assert.equal(got, 'rejected invalid args: a bridge message may nest at most 131 levels', `${depth} deep`);
      assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
    }
    // Past the page's wrapper: the handler type's own postMessage, in this frame and in a
    // frame of the page's own, where WebKit's copy of such a message would end the web process.
    for (const route of ['prototype', 'frame']) {
      for (const depth of [30000, 50000]) {
        const got = await browser.executeAsync((r, d, done) => {
          let v = [];
          for (let i = 1; i < d; i++) v = [v];
          const ipc = window.webkit.messageHandlers.ipc;
          let realm = window;
          if (r === 'frame') {
            const frame = document.createElement('iframe');
            document.body.appendChild(frame);
            realm = frame.contentWindow;
          }
          const post = Object.getPrototypeOf(realm.webkit.messageHandlers.ipc).postMessage;
          setTimeout(() => done('no answer in 5 s'), 5000);
          // An error made in the frame is no Error of this window.
          post.call(ipc, { cmd: 'get_config', args: { key: v } }).then(
            () => done('resolved'), (e) => done(`rejected ${e && typeof e.message === 'string' ? e.message : String(e)}`));
        }, route, depth).catch((e) => `the page is gone: ${e.message.slice(0, 60)}`);
        assert.equal(got, 'rejected invalid args: a bridge message may nest at most 131 levels', `${route}, ${depth} deep`);
      }
      assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
    }
    const large = await browser.executeAsync((done) => {
      window.testPage.invoke('get_config', { key: 'x'.repeat(100 * 1000 * 1000) }).then(
        () => done('resolved'), (e) => done(e instanceof Error ? e.message : String(e)));
    });
    assert.equal(large, 'invalid args: a bridge message may hold at most 8 MiB');
    assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
  });
});

describe('the content-security policy', () => {
  test('the page cannot fetch an http address on this machine', async () => {
    let reached = 0;
    const server = createServer((req, res) => { reached++; res.setHeader('Access-Control-Allow-Origin', '*'); res.end('hello'); });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const port = server.address().port;
      const got = await browser.executeAsync((p, done) => {
        fetch(`http://127.0.0.1:${p}/`).then((r) => done(`fetched ${r.status}`), (e) => done(`refused ${e.name}`));
      }, port);
      assert.match(got, /^refused/);
      assert.equal(reached, 0);
      // The page's own resources still load.
      assert.equal(await browser.execute(() => document.getElementById('logo').naturalWidth), 64);
    } finally {
      server.close();
    }
  });
});

describe('the web process', () => {
  // Last: the driver's session ends with the web process it drove, so nothing runs after it.
  // Killed five times, each a few seconds after the page came back (not a page that dies as
  // it loads): every time it comes back with the page, which answers a command.
  test('killed again and again, it comes back each time', async () => {
    const probe = `probe-${Date.now()}`;
    await browser.execute((p) => window.localStorage.setItem('kestrune-e2e-reload-probe', p), probe);
    const config = join(session.home, 'config.yaml');
    const stored = (loads) => existsSync(config) && readFileSync(config, 'utf8').includes(`${probe} ${loads}`);
    let killed = [];
    for (let loads = 1; loads <= 5; loads++) {
      const before = webProcesses();
      assert.ok(before.length > 0, 'no web process found');
      assert.ok(before.every((p) => !killed.includes(p)), 'a killed web process still runs');
      for (const pid of before) process.kill(pid, 'SIGKILL');
      killed = before;
      const start = Date.now();
      // Far beyond the second or so a reload takes, and far below the minute a throttled one waits.
      while (Date.now() - start < 15000 && !stored(loads)) await new Promise((r) => setTimeout(r, 50));
      assert.ok(stored(loads), `the page came back after kill ${loads} and stored the probe`);
      console.log(`kill ${loads}: the page was back in ${Date.now() - start} ms`);
      if (loads < 5) await new Promise((r) => setTimeout(r, 6000));
    }
  });
});
