// The automation tasks in the real program against the simulated client, switched from the
// page: the ready check is accepted while its switch is on and no longer once it is off,
// and the search starts when the user leads a lobby.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { clientRequests, prepareClientTrust, startClient } from './fake-client.mjs';
import { startSession } from './harness.mjs';

const PUUID = '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10';
const ACCEPT = '/lol-matchmaking/v1/ready-check/accept';
const SEARCH = '/lol-lobby/v2/lobby/matchmaking/search';

let trust;
let session;
let browser;
let client;

async function control(method, target, body) {
  const r = await fetch(`http://127.0.0.1:${client.control}${target}`, { method, body });
  assert.ok(r.ok, `${method} ${target}: ${r.status}`);
}

function invoke(cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.testPage.invoke(c, a).then(
      (value) => done({ ok: true, value }),
      (e) => done({ ok: false, message: e instanceof Error ? e.message : String(e) }));
  }, cmd, args ?? {});
}

const posts = async (path) => (await clientRequests(client)).filter((r) => r.method === 'POST' && r.path === path).length;

before(async () => {
  trust = prepareClientTrust();
  client = await startClient(trust.caFile);
  session = await startSession();
  browser = session.browser;
  await browser.waitUntil(async () => Boolean(await browser.execute(() => Boolean(window.testPage))));
});

after(async () => {
  await session?.stop();
  await client?.stop();
  trust?.cleanup();
});

test('the accept switch accepts the ready check until it is switched off', async () => {
  await control('PUT', '/phase', 'ReadyCheck');
  assert.deepEqual(await invoke('put_config', { key: 'settings.auto.acceptMatchSwitch', value: { value: true } }),
    { ok: true, value: null });
  await browser.waitUntil(async () => (await posts(ACCEPT)) >= 2,
    { timeout: 30000, timeoutMsg: 'no ready-check accept' });
  assert.deepEqual(await invoke('put_config', { key: 'settings.auto.acceptMatchSwitch', value: { value: false } }),
    { ok: true, value: null });
  const atStop = await posts(ACCEPT);
  // Still in the ready check: a running task would send about ten a second.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.ok((await posts(ACCEPT)) <= atStop + 1, 'accepts went on after the switch went off');
});

test('the start switch starts the search in a lobby the user leads', async () => {
  const here = dirname(fileURLToPath(import.meta.url));
  const lobby = JSON.parse(readFileSync(join(here, '../fixtures/lcu/lobby/ranked-duo.json'), 'utf8'));
  lobby.members[0].puuid = PUUID;
  lobby.members[0].isLeader = true;
  await control('PUT', `/documents?path=${encodeURIComponent('lol-lobby/v2/lobby')}`, JSON.stringify(lobby));
  await control('PUT', '/phase', 'Lobby');
  await invoke('put_config', { key: 'settings.auto.startMatchSwitch', value: { value: true } });
  await browser.waitUntil(async () => (await posts(SEARCH)) >= 1,
    { timeout: 30000, timeoutMsg: 'no matchmaking search' });
  assert.equal(await posts(SEARCH), 1);
  await invoke('put_config', { key: 'settings.auto.startMatchSwitch', value: { value: false } });
});
