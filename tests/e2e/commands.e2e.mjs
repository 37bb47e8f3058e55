// The real program with the simulated game client: it starts before the client, as users
// usually start it, tells the page the client is away, then sees it arrive; the page's
// look-up commands, the game-data lists (loaded once the client is there) and the images
// all work through the running program.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { clientRequests } from './fake-client.mjs';
import { freePort, required, startSession } from './harness.mjs';

const PUUID = '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10';

// Starts the simulated client with the demo documents; resolves with the process and its
// control port once it listens.
async function startClient(caFile) {
  const port = await freePort();
  const token = Math.random().toString(36).slice(2) + Math.random().toString(36).slice(2);
  const child = spawn(required('KESTRUNE_E2E_FAKE_CLIENT'), [
    `--remoting-auth-token=${token}`, `--app-port=${port}`,
    `--fixtures=${required('KESTRUNE_E2E_FIXTURES')}`, `--ca-out=${caFile}`,
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  const control = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/ready (\d+) (\d+)/);
      if (m) resolve(Number(m[2]));
    });
    child.once('exit', (code) => reject(new Error(`the simulated client ended with ${code}`)));
  });
  return { child, control };
}

// Serves `body` for the client path `path` (query included) from now on.
async function serve(control, path, body) {
  const r = await fetch(`http://127.0.0.1:${control}/documents?path=${encodeURIComponent(path)}`,
    { method: 'PUT', body: JSON.stringify(body) });
  assert.equal(r.status, 204);
}

// One participant of a game with the figures a test sets.
function participant(team, champion, win, gold) {
  const stats = { win, goldEarned: gold, goldSpent: 0, kills: 1, deaths: 2, assists: 3,
    totalDamageDealtToChampions: 100, totalDamageDealt: 100, totalDamageTaken: 100, totalHeal: 0,
    totalMinionsKilled: 0, perkPrimaryStyle: 8000, perkSubStyle: 8100 };
  for (let i = 0; i <= 6; i++) stats[`item${i}`] = 0;
  return { participantId: 1, teamId: team, championId: champion, spell1Id: 4, spell2Id: 14, stats };
}

function identity(name) {
  return { player: { accountId: 0, platformId: 'HN1', summonerName: '', gameName: name, tagLine: '1',
    summonerId: 0, puuid: '' } };
}

// Two games of the signed-in player: a ranked win with 300 of the team's 1000 gold, and an
// ARAM loss.
async function serveHistory(control) {
  const game = (id, queue, win) => ({ gameId: id, gameCreationDate: '2026-05-01T10:00:00.000Z',
    gameDuration: 1500, gameMode: 'CLASSIC', gameType: 'MATCHED_GAME', mapId: 11, queueId: queue,
    platformId: 'HN1', participantIdentities: [identity('晨星')], participants: [participant(100, 1, win, 300)] });
  await serve(control, `lol-match-history/v1/products/lol/${PUUID}/matches?begIndex=0&endIndex=49`,
    { platformId: 'HN1', games: { games: [game(7001, 420, true), game(7002, 450, false)] } });
  const detail = { endOfGameResult: 'GameComplete', participantIdentities: [identity('晨星'), identity('队友')],
    participants: [participant(100, 1, true, 300), participant(100, 157, true, 700), participant(200, 2, false, 5000)] };
  await serve(control, 'lol-match-history/v1/games/7001', detail);
  await serve(control, 'lol-match-history/v1/games/7002', { ...detail, participants: [] });
}

let work;
let session;
let browser;
let client;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'kestrune-e2e-client-'));
  // The program reads the client's root certificate when it first talks to the client,
  // so the file may appear later, with the client.
  process.env.KESTRUNE_LCU_CA_FILE = join(work, 'root-ca.pem');
  session = await startSession();
  browser = session.browser;
  await browser.waitUntil(async () => (await browser.execute(() => document.readyState)) === 'complete' &&
    (await browser.execute(() => Boolean(window.testPage))));
});

after(async () => {
  await session?.stop();
  client?.child.kill('SIGTERM');
  if (work) rmSync(work, { recursive: true, force: true });
});

// Calls a command from the page: {ok, value} or {ok: false, message}.
function invoke(cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.testPage.invoke(c, a).then(
      (value) => done({ ok: true, value }),
      (e) => done({ ok: false, message: e instanceof Error ? e.message : String(e) }));
  }, cmd, args ?? {});
}

// The payloads as the page received them (as JSON texts, so that their key order survives
// the way back through the driver).
async function gameStateEvents() {
  const texts = await browser.execute(() => window.testPage.events
    .filter((e) => e.name === 'game-state-changed').map((e) => JSON.stringify(e.payload)));
  return texts.map((t) => JSON.parse(t));
}

function loadImage(src) {
  return browser.executeAsync((s, done) => {
    const img = new Image();
    img.onload = () => done({ result: 'load', width: img.naturalWidth });
    img.onerror = () => done({ result: 'error' });
    img.src = s;
  }, src);
}

test('without a client the page hears "not connected" as a heartbeat', async () => {
  await browser.waitUntil(async () => (await gameStateEvents()).length > 0,
    { timeout: 30000, timeoutMsg: 'no game-state-changed event' });
  assert.deepEqual((await gameStateEvents())[0], { connected: false, phase: null, summoner: null });
  assert.deepEqual(await invoke('get_champion_options'), { ok: true, value: [] });
  // Usually "未找到英雄联盟客户端进程"; on a machine where other tests run simulated clients
  // of their own, the scan may find one of those, whose certificate this run cannot check.
  const lookup = await invoke('get_summoner_by_name', { name: '晨星#10086' });
  assert.equal(lookup.ok, false);
});

test('the client arrives: the event carries the signed-in player and its phase', async () => {
  client = await startClient(process.env.KESTRUNE_LCU_CA_FILE);
  await serveHistory(client.control);
  await browser.waitUntil(async () => (await gameStateEvents()).some((p) => p.connected),
    { timeout: 90000, timeoutMsg: 'no connected game-state-changed event' });
  const connected = (await gameStateEvents()).find((p) => p.connected);
  assert.deepEqual(Object.keys(connected), ['connected', 'phase', 'summoner']);
  assert.equal(connected.phase, 'None');
  assert.equal(connected.summoner.gameName, '晨星');
  assert.equal(connected.summoner.puuid, PUUID);
});

test('look-up commands answer from the client', async () => {
  const summoner = await invoke('get_summoner_by_name', { name: '晨星#10086' });
  assert.equal(summoner.ok, true, summoner.message);
  assert.deepEqual(summoner.value, {
    gameName: '晨星', tagLine: '10086', summonerLevel: 213, profileIconId: 29, puuid: PUUID,
  });
  const me = await invoke('get_my_summoner');
  assert.equal(me.value.puuid, PUUID);
  const history = await invoke('get_match_history_by_name', { name: '晨星#10086', begIndex: 0, endIndex: 1 });
  assert.equal(history.ok, true, history.message);
  const games = history.value.games.games;
  assert.deepEqual(games.map((g) => [g.gameId, g.queueName]), [[7001, '单双排'], [7002, '大乱斗']]);
  assert.equal(games[0].gameDetail.participants.length, 3);
  assert.equal(games[0].participants[0].stats.goldEarnedRate, 30);
  assert.deepEqual(await invoke('get_win_rate_by_name_mode', { name: '晨星#10086', mode: 420 }),
    { ok: true, value: { wins: 1, losses: 0, winRate: 100 } });
  assert.deepEqual(await invoke('get_platform_name_by_name', { name: '晨星#10086' }), { ok: true, value: '艾欧尼亚' });
  const rank = await invoke('get_rank_by_name', { name: '晨星#10086' });
  assert.equal(rank.ok, true, rank.message);
  const modes = await invoke('get_game_modes');
  assert.equal(modes.value.length, 11);
  const missing = await invoke('get_summoner_by_name', {});
  assert.equal(missing.message,
    'invalid args `name` for command `get_summoner_by_name`: command get_summoner_by_name missing required key name');
});

test('the game-data lists load once the client is there: champion options and images', async () => {
  await browser.waitUntil(async () => ((await invoke('get_champion_options')).value ?? []).length > 0,
    { timeout: 30000, timeoutMsg: 'the champion list never loaded' });
  const options = (await invoke('get_champion_options')).value;
  const annie = options.find((o) => o.value === 1);
  assert.deepEqual(annie, { label: '黑暗之女', value: 1, realName: '', nickname: '火女 (Annie)' });
  assert.deepEqual(await loadImage('asset://localhost/champion/1'), { result: 'load', width: 48 });
  assert.deepEqual(await loadImage('asset://localhost/champion/abc'), { result: 'error' });
  assert.deepEqual(await loadImage('asset://localhost/champion/9999'), { result: 'error' });
});

test('while 32 client-bound commands hang, "get_config" and a cached image still answer', async () => {
  const r = await fetch(`http://127.0.0.1:${client.control}/rules`, {
    method: 'POST',
    body: JSON.stringify({ method: 'GET', path: 'lol-summoner/v1/summoners*', action: 'delay', delay_ms: 20000, times: 32 }),
  });
  assert.equal(r.status, 204);
  // Names of their own, so that no answer comes from the summoner cache.
  await browser.execute(() => {
    window.hung = { answered: 0 };
    for (let i = 0; i < 32; i++) {
      window.testPage.invoke('get_summoner_by_name', { name: `hang${i}#1` })
        .finally(() => { window.hung.answered += 1; });
    }
  });
  await browser.waitUntil(async () => (await clientRequests(client))
    .filter((q) => q.path.includes('lol-summoner/v1/summoners') && q.query.includes('hang')).length >= 16,
  { timeout: 30000, timeoutMsg: 'the hanging look-ups never reached the client' });
  const config = await invoke('get_config', { key: 'theme' });
  assert.equal(config.ok, true, config.message);
  assert.deepEqual(await loadImage('asset://localhost/champion/1'), { result: 'load', width: 48 });
  assert.equal(await browser.execute(() => window.hung.answered), 0);
});
