// The self-update through the real program: a copy of it in a folder of its own checks a
// local HTTPS update server from the About page, is offered a newer release and installs it.
// A tampered package is refused and the program runs on; the signed one replaces the copy
// by a rename and the program starts the new file with its own arguments. The release is a
// shell script that writes down how it was started, since the WebDriver session ends with
// the old program.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  chmodSync, closeSync, copyFileSync, existsSync, fstatSync, mkdtempSync, openSync, readdirSync, mkdirSync, readFileSync,
  readSync, readlinkSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { prepareClientTrust, startClient } from './fake-client.mjs';
import { outDir, required, startSession } from './harness.mjs';
import { currentRoute, screenshot } from './record-view.mjs';

const RELEASE = '99.0.0';
const NOTES = '**修复** 若干问题';

let work;
let trust;
let client;
let server;
let session;
let browser;
let exe;          // the program's copy that the session runs and the update replaces
let programPid;   // the process that runs it
let programArgs;  // its arguments as it was started (argv[1...])
let marker;       // what the release writes when it runs

// A key pair made by minisign for this run, and the Base64 text of a signature file.
function makeKey(dir) {
  const pub = join(dir, 'key.pub');
  const sec = join(dir, 'key.sec');
  execFileSync('minisign', ['-G', '-W', '-f', '-p', pub, '-s', sec], { stdio: 'ignore' });
  const sign = (bytes) => {
    const file = join(dir, 'to-sign');
    writeFileSync(file, bytes);
    execFileSync('minisign', ['-S', '-s', sec, '-m', file, '-x', `${file}.sig`, '-t', 'timestamp:1 file:kestrune-app'],
      { stdio: 'ignore' });
    return readFileSync(`${file}.sig`).toString('base64');
  };
  return { publicKey: readFileSync(pub).toString('base64'), sign };
}

// An HTTPS server on loopback with a certificate made for the run; `serve` sets what a path
// answers (after `delayMs`; with `trickle`, a few bytes a second), and every request's path
// and query is kept.
function startServer(dir) {
  const key = join(dir, 'server-key.pem');
  const cert = join(dir, 'server-cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
    '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const files = new Map();
  const seen = [];
  const https = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
    seen.push(req.url);
    const file = files.get(new URL(req.url, 'https://127.0.0.1').pathname);
    const answer = () => {
      if (file === undefined) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': file.body.length });
      if (!file.trickle) {
        res.end(file.body);
        return;
      }
      let sent = 0;
      const tick = setInterval(() => {
        res.write(file.body.subarray(sent, sent + 16));
        sent += 16;
        if (sent >= file.body.length) res.end();
      }, 1000);
      res.on('close', () => clearInterval(tick));
    };
    setTimeout(answer, file?.delayMs ?? 0);
  });
  return new Promise((resolve) => https.listen(0, '127.0.0.1', () => {
    const base = `https://127.0.0.1:${https.address().port}`;
    resolve({
      caFile: cert,
      url: (path) => `${base}${path}`,
      serve: (path, body, { delayMs = 0, trickle = false } = {}) =>
        files.set(path, { body: Buffer.from(body), delayMs, trickle }),
      seen,
      stop: () => new Promise((r) => https.close(r)),
    });
  }));
}

// The process whose executable is `file` (read before the file is replaced).
function processRunning(file) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === file) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

// A process that has ended but is not yet reaped counts as ended.
const alive = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
};

const until = async (check, what, timeout = 30000) => {
  const deadline = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`${what} did not happen`);
    await new Promise((r) => setTimeout(r, 100));
  }
};

// Publishes RELEASE with `served` as its package and `signed` as what the signature covers.
function publish(key, served, { signed = served, manifest = {}, pkg = {} } = {}) {
  server.serve('/package', served, pkg);
  server.serve('/manifest.json', JSON.stringify({
    version: RELEASE,
    notes: NOTES,
    pub_date: '2026-01-02T03:04:05Z',
    platforms: { 'linux-x86_64': { url: server.url('/package'), signature: key.sign(signed) } },
  }), manifest);
}

let key;
let release;

// The dialogs that are open (a closed one may stay in the document for a moment, hidden).
const dialogs = () => browser.execute(() => {
  const leaving = (e) => e !== null && (e.style.display === 'none' || leaving(e.parentElement));
  return [...document.querySelectorAll('.n-dialog')].filter((d) => !leaving(d))
    .map((d) => ({ title: d.querySelector('.n-dialog__title')?.textContent.trim() ?? '',
      content: d.querySelector('.n-dialog__content')?.textContent.trim() ?? '',
      notes: d.querySelector('.update-log-content')?.innerHTML ?? null }));
});

// Clicks the shown button that reads `label`, once there is one.
const clickButton = (label) => browser.waitUntil(() => browser.execute((l) => {
  const b = [...document.querySelectorAll('button')]
    .find((e) => e.textContent.trim() === l && e.getClientRects().length > 0);
  b?.click();
  return Boolean(b);
}, label), { timeout: 15000, timeoutMsg: `no button reads ${label}` });

// Waits for a "更新失败" notification whose content matches `pattern` (earlier ones stay open).
async function failureNotice(pattern, timeout = 20000) {
  let found;
  await browser.waitUntil(async () => (found = (await browser.execute(() =>
    [...document.querySelectorAll('.n-notification')].map((n) => ({
      title: n.querySelector('.n-notification-main__header')?.textContent.trim(),
      content: n.querySelector('.n-notification-main__content')?.textContent.trim() ?? '',
    })))).find((n) => n.title === '更新失败' && pattern.test(n.content))) !== undefined,
  { timeout, timeoutMsg: `no "更新失败" notification matched ${pattern}` });
  return found.content;
}

// The folder holds the program's file alone, the same file the test started, run by the same
// process, and the page still answers.
async function unchanged(original) {
  const now = statSync(exe);
  assert.equal(now.ino, original.ino);
  assert.equal(now.size, original.size);
  assert.equal(now.mtimeMs, original.mtimeMs);
  assert.deepEqual(readdirSync(join(work, 'program')), ['kestrune-app']);
  assert.equal(processRunning(exe), programPid);
  assert.equal(await browser.execute(() => document.querySelector('.check-button')?.textContent.trim()), '检查更新');
  assert.equal(existsSync(marker), false);
}

// Presses "检查更新" and waits for the offer.
async function offer() {
  await clickButton('检查更新');
  let open = [];
  await browser.waitUntil(async () => (open = await dialogs()).some((d) => d.title === '发现新版本'),
    { timeout: 20000, timeoutMsg: 'the offer never showed' });
  return open.find((d) => d.title === '发现新版本');
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kestrune-e2e-update-'));
  const folder = join(work, 'program');
  mkdirSync(folder);
  exe = join(folder, 'kestrune-app');
  copyFileSync(required('KESTRUNE_E2E_APP'), exe);
  chmodSync(exe, 0o755);
  marker = join(work, 'started.txt');
  // The release: the lines it writes are the path it was started as and its arguments.
  release = Buffer.from(`#!/bin/sh\nprintf '%s\\n' "$0" "$@" > '${marker}.part' && mv '${marker}.part' '${marker}'\n`);
  key = makeKey(work);
  server = await startServer(work);
  // The page shows the settings only while a client is connected.
  trust = prepareClientTrust();
  client = await startClient(trust.caFile);
  session = await startSession({
    app: exe,
    env: {
      KESTRUNE_UPDATE_ENDPOINTS: server.url('/manifest.json?v={{current_version}}&p={{target}}-{{arch}}'),
      KESTRUNE_UPDATE_PUBKEY: key.publicKey,
      KESTRUNE_UPDATE_CA_FILE: server.caFile,
    },
  });
  browser = session.browser;
  programPid = processRunning(exe);
  assert.ok(programPid, 'the copy of the program is not running');
  programArgs = readFileSync(`/proc/${programPid}/cmdline`, 'utf8').split('\0').slice(1, -1);
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
    { timeout: 60000, timeoutMsg: 'the page never left the loading view' });
  await browser.execute(() => { location.hash = '#/Settings/About'; });
  await browser.waitUntil(() => browser.execute(() => Boolean(document.querySelector('.check-button'))),
    { timeout: 30000, timeoutMsg: 'the About page never drew' });
});

after(async () => {
  await session?.stop();
  await server?.stop();
  await client?.stop();
  trust?.cleanup();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a tampered package is refused with "更新失败" and the program runs on unchanged', async () => {
  const original = statSync(exe);
  // Signed as the release, served with a line more.
  publish(key, Buffer.concat([release, Buffer.from(`echo tampered >> '${marker}'\n`)]), { signed: release });
  const offered = await offer();
  assert.ok(offered.content.includes(`检测到新版本 ${RELEASE}，是否立即更新？`), offered.content);
  assert.equal(offered.notes.trim(), '<p><strong>修复</strong> 若干问题</p>');
  assert.ok(server.seen.some((u) => u === '/manifest.json?v=1.6.6&p=linux-x86_64'), `seen: ${server.seen}`);

  await clickButton('立即更新');
  await failureNotice(/the update signature does not match the downloaded file/);
  assert.ok(server.seen.includes('/package'), 'the package was never fetched');
  await browser.waitUntil(async () => (await dialogs()).length === 0,
    { timeout: 10000, timeoutMsg: 'a dialog stayed open after the failure' });
  await screenshot(browser, join(outDir(), 'update-refused.png'));
  await unchanged(original);
});

test('a check that runs shows it is busy and takes no second press: one check, one offer', async () => {
  publish(key, release, { manifest: { delayMs: 2000 } });
  const before = server.seen.filter((u) => u.startsWith('/manifest.json')).length;
  const press = () => browser.execute(() => {
    const b = document.querySelector('.check-button');
    b.click();
    return { disabled: b.disabled, loading: b.classList.contains('n-button--loading') };
  });
  await press();
  assert.deepEqual(await press(), { disabled: true, loading: true });
  await press();
  await browser.waitUntil(async () => (await dialogs()).some((d) => d.title === '发现新版本'),
    { timeout: 20000, timeoutMsg: 'the offer never showed' });
  await new Promise((r) => setTimeout(r, 3000));  // what further checks would have opened by now
  assert.deepEqual((await dialogs()).map((d) => d.title), ['发现新版本']);
  assert.equal(server.seen.filter((u) => u.startsWith('/manifest.json')).length - before, 1);
  await clickButton('稍后');
  await browser.waitUntil(async () => (await dialogs()).length === 0,
    { timeout: 10000, timeoutMsg: 'the offer stayed open' });
  assert.equal(await browser.execute(() => document.querySelector('.check-button').disabled), false);
});

test('a package that trickles in fails within a minute with its text, and the dialog ends', async () => {
  const original = statSync(exe);
  publish(key, Buffer.alloc(64 * 1024, 'p'), { pkg: { trickle: true } });
  await offer();
  await clickButton('立即更新');
  const started = Date.now();
  const text = await failureNotice(/Less than 1024 bytes\/sec transferred the last 30 seconds/, 75000);
  const took = Date.now() - started;
  assert.ok(took < 60000, `the download ended only after ${took} ms`);
  assert.match(text, /^the update download failed: Operation too slow/);
  await browser.waitUntil(async () => (await dialogs()).length === 0,
    { timeout: 10000, timeoutMsg: 'a dialog stayed open after the failure' });
  await unchanged(original);
});

test('a restart that cannot start the new program puts the old file back and runs on', async () => {
  const original = statSync(exe);
  // Signed, installed, but no process can run it.
  publish(key, Buffer.from('#!/nonexistent/interpreter\n'));
  await offer();
  await clickButton('立即更新');
  const text = await failureNotice(/cannot start the program again/);
  assert.equal(text, 'cannot start the program again: No such file or directory; the previous program was put back');
  await browser.waitUntil(async () => (await dialogs()).length === 0,
    { timeout: 10000, timeoutMsg: 'a dialog stayed open after the failure' });
  await screenshot(browser, join(outDir(), 'update-restart-failed.png'));
  // The very file that runs is back in place; the new one is gone.
  const now = statSync(exe);
  assert.equal(now.ino, original.ino);
  assert.equal(now.size, original.size);
  assert.deepEqual(readdirSync(join(work, 'program')), ['kestrune-app']);
  // Its /proc link now names the path it had when it was replaced; the process is the same.
  assert.ok(alive(programPid));
  assert.ok(session.log().includes('Restart failed: cannot start the program again'));
  assert.ok(session.log().includes(`Release ${RELEASE} is installed`));
  // The page stays usable: a later check offers the release again.
  await offer();
  await clickButton('稍后');
  await browser.waitUntil(async () => (await dialogs()).length === 0,
    { timeout: 10000, timeoutMsg: 'the offer stayed open' });
});

test('the signed release replaces the program by a rename, and the restart runs it', async () => {
  publish(key, release);
  const old = statSync(exe);
  // Held open across the installation: a rename leaves the old file whole behind this handle.
  const held = openSync(exe, 'r');
  try {
    await offer();
    await screenshot(browser, join(outDir(), 'update-offered.png'));
    // The program ends on the way: the session is gone from here on, so the restart is seen
    // through what the release writes.
    await clickButton('立即更新');
    await until(() => existsSync(marker), 'the restart into the new release', 60000);

    const lines = readFileSync(marker, 'utf8').split('\n').slice(0, -1);
    assert.deepEqual(lines, [exe, ...programArgs]);
    await until(() => !alive(programPid), 'the end of the old program');

    const now = statSync(exe);
    assert.notEqual(now.ino, old.ino, 'the program file was written in place');
    assert.equal(now.mode & 0o7777, old.mode & 0o7777);
    assert.deepEqual(readFileSync(exe), release);
    assert.deepEqual(readdirSync(join(work, 'program')), ['kestrune-app']);
    const behind = fstatSync(held);
    assert.equal(behind.nlink, 0);
    assert.equal(behind.size, old.size);
    const head = Buffer.alloc(4);
    readSync(held, head, 0, 4, 0);
    assert.deepEqual(head, Buffer.from('\x7fELF', 'latin1'));
    assert.ok(session.log().includes(`Release ${RELEASE} is installed`));
  } finally {
    closeSync(held);
  }
});
