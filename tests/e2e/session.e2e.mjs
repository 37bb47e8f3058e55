// The live-game analysis through the real program: the page calls "get_session_data" during
// a (simulated) game and hears the run's events in order, player by player.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { prepareClientTrust, startClient } from './fake-client.mjs';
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
