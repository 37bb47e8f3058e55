// The live-game analysis through the real program: the page calls "get_session_data" during
// a (simulated) game and hears the run's events in order, player by player.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { clientRequests, prepareClientTrust, startClient } from './fake-client.mjs';
import { startSession } from './harness.mjs';

const ME = '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10';
const FOX = 'a90e4c11-8b2d-5f37-b1c6-2e4d6f8a0c93';
const NIGHT = 'e3b5d7f9-1a2c-5e4f-8a6b-9c0d1e2f3a4b';

let trust;
let session;
let browser;
let client;

async function control(method, path, body) {
  const r = await fetch(`http://127.0.0.1:${client.control}${path}`, { method, body });
  assert.equal(r.status, 204);
}

before(async () => {
  trust = prepareClientTrust();
  client = await startClient(trust.caFile);
  // The user's team lists the user second; the opponents one player.
  await control('PUT', '/phase', 'InProgress');
  await control('PUT', `/documents?path=${encodeURIComponent('lol-gameflow/v1/session')}`, JSON.stringify({
    phase: 'InProgress',
    gameData: { gameId: 1, isCustomGame: false, queue: { type: 'RANKED_SOLO_5x5', id: 420 },
      teamOne: [{ championId: 64, puuid: FOX }, { championId: 157, puuid: ME }],
      teamTwo: [{ championId: 1, puuid: NIGHT }] },
  }));
  session = await startSession();
  browser = session.browser;
  await browser.waitUntil(async () => (await browser.execute(() => Boolean(window.testPage))));
});

after(async () => {
  await session?.stop();
  await client?.stop();
  trust?.cleanup();
});

// The session events the page has heard, payloads decoded.
async function sessionEvents() {
  const texts = await browser.execute(() => window.testPage.events
    .filter((e) => e.name.startsWith('session-'))
    .map((e) => [e.name, typeof e.payload === 'string' ? e.payload : JSON.stringify(e.payload)]));
  return texts.map(([name, text]) => ({ name, payload: JSON.parse(text) }));
}

test('get_session_data answers null and the page hears the run player by player', async () => {
  const answer = await browser.executeAsync((done) => {
    window.testPage.invoke('get_session_data', {}).then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e) }));
  });
  assert.deepEqual(answer, { ok: true, v: null });
  await browser.waitUntil(async () => (await sessionEvents()).some((e) => e.name === 'session-complete'),
    { timeout: 60000, timeoutMsg: 'no session-complete event' });

  const events = await sessionEvents();
  assert.deepEqual(events.map((e) => e.name), [
    'session-basic-info', 'session-player-update-team-one', 'session-player-update-team-one',
    'session-player-update-team-two', 'session-pre-group', 'session-complete',
  ]);
  const [basic, fox, me, night, preGroup, complete] = events.map((e) => e.payload);
  assert.deepEqual(Object.keys(basic), ['phase', 'type', 'typeCn', 'queueId', 'teamOne', 'teamTwo']);
  assert.deepEqual(basic.teamOne.map((p) => [p.summoner.gameName, p.isLoading]), [['Ashen Fox', true], ['晨星', true]]);
  assert.deepEqual([fox.index, fox.total, fox.is_team_one, fox.player.championKey], [0, 2, true, 'champion_64']);
  assert.deepEqual(Object.keys(me), ['index', 'total', 'player', 'is_team_one']);
  assert.equal(me.player.summoner.puuid, ME);
  assert.equal(me.player.matchHistory.games.games.length, 4);
  assert.notEqual(me.player.userTag.recentData.oneGamePlayersMap, null);
  assert.deepEqual([night.index, night.total, night.is_team_one], [0, 1, false]);
  // Ashen Fox played 7 of the user's games on the user's side.
  assert.deepEqual(preGroup, { [FOX]: { name: '队伍1', type: 'success' }, [ME]: { name: '队伍1', type: 'success' } });
  assert.equal(complete.teamOne[1].userTag.recentData.oneGamePlayersMap, null);
  assert.equal(complete.teamOne[0].meetGames.length > 0, true);
  assert.equal(complete.teamTwo[0].summoner.gameName, '夜航船');
});

// A client that never finishes one player's match history: the run waits out that request's
// own attempts once, then fills every other player, sends the markers and completes, while
// the page's polls every 5 s start no second run and the client never holds two of the
// analysis's requests at once.
test('a hung player costs the run once and the polls start no second run', { timeout: 200000 }, async () => {
  const { loadInGameScene, NEWCOMERS, TEAM_ONE, TEAM_TWO } = await import('../../tools/fake-client/in-game-scene.mjs');
  await loadInGameScene(client.control);
  const hung = NEWCOMERS.n1.puuid;
  const r = await fetch(`http://127.0.0.1:${client.control}/rules`, { method: 'POST', body: JSON.stringify({
    action: 'hang', path: `lol-match-history/v1/products/lol/${hung}/matches` }) });
  assert.equal(r.status, 204);
  await fetch(`http://127.0.0.1:${client.control}/requests`, { method: 'DELETE' });
  const seen = await browser.execute(() => window.testPage.events.length);
  const newEvents = async () => {
    const all = await browser.execute((n) => window.testPage.events.slice(n)
      .filter((e) => e.name.startsWith('session-'))
      .map((e) => [e.name, typeof e.payload === 'string' ? e.payload : JSON.stringify(e.payload)]), seen);
    return all.map(([name, text]) => ({ name, payload: JSON.parse(text) }));
  };

  const started = Date.now();
  let polls = 0;
  const poll = async () => {
    polls += 1;
    await browser.executeAsync((done) => { window.testPage.invoke('get_session_data', {}).then(done, done); });
  };
  await poll();
  let events = [];
  // Two 50 s attempts of the hung request, and room for a loaded machine.
  while (Date.now() - started < 170000) {
    await new Promise((resolve) => setTimeout(resolve, 5000));
    await poll();
    events = await newEvents();
    if (events.some((e) => e.name === 'session-complete')) break;
  }
  const names = events.map((e) => e.name);
  const completeAt = names.indexOf('session-complete');
  assert.ok(completeAt >= 0, `the run never completed: ${JSON.stringify(names)}`);
  assert.ok(polls >= 10, `only ${polls} polls came during the run`);

  const run = events.slice(0, completeAt + 1);
  assert.equal(run.filter((e) => e.name === 'session-basic-info').length, 1, 'one run in flight');
  const players = TEAM_ONE.length + TEAM_TWO.length - 1;  // the bot gets no update
  const updates = run.filter((e) => e.name.startsWith('session-player-update-'));
  assert.equal(updates.length, players);
  const filled = updates.filter((e) => e.payload.player.summoner.puuid !== hung);
  assert.equal(filled.length, players - 1);
  for (const u of filled) assert.ok(u.payload.player.summoner.gameName, JSON.stringify(u.payload.player.summoner));
  const hungUpdate = updates.find((e) => e.payload.player.summoner.puuid === hung);
  assert.deepEqual(hungUpdate.payload.player.matchHistory.games.games, []);
  const markers = run.find((e) => e.name === 'session-pre-group');
  assert.ok(markers, 'no premade markers');
  assert.equal(Object.keys(markers.payload).length, 4);

  const requests = await clientRequests(client);
  const history = requests.filter((q) => q.path === `/lol-match-history/v1/products/lol/${hung}/matches`);
  assert.ok(history.length <= 3, `${history.length} requests for the hung history`);
  const analysis = /^\/lol-(match-history|ranked|summoner\/v2)\//;
  const overlapping = requests.filter((q) => analysis.test(q.path) && q.in_flight > 1);
  assert.deepEqual(overlapping.map((q) => [q.path, q.in_flight]), [],
    requests.map((q) => `${q.path} ${q.in_flight} ${q.connection}`).join('\n'));
});
