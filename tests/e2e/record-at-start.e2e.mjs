// The program started while the game client already runs, as most users start it: the
// monitor's first word about the client reaches the page, although it goes out before the
// page listens, and the page shows the record at once rather than at the monitor's next
// heartbeat. Answers reach the page with their keys in the order the record writes them.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { clientRequests, prepareClientTrust, startClient } from './fake-client.mjs';
import { startSession } from './harness.mjs';
import { PLAYERS, currentRoute, invoke } from './record-view.mjs';

// The monitor polls every two seconds and repeats an unchanged state every ten: a page that
// missed the first event would wait five polls and more for the repeat.
const HEARTBEAT_POLLS = 5;

let trust;
let client;
let session;
let browser;

before(async () => {
  trust = prepareClientTrust();
  client = await startClient(trust.caFile);
  session = await startSession();
  browser = session.browser;
});

after(async () => {
  await session?.stop();
  await client?.stop();
  trust?.cleanup();
});

test('the first event, not a heartbeat, takes the page to the record', async () => {
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
    { timeout: 60000, timeoutMsg: 'the page never left the loading view' });
  assert.equal((await currentRoute(browser)).query.name, PLAYERS.me.name);

  const requests = await clientRequests(client);
  const firstLookUp = requests.findIndex((r) => r.path.includes('lol-summoner/v1/summoners'));
  assert.ok(firstLookUp >= 0, 'the record never asked for its player');
  const pollsBefore = requests.slice(0, firstLookUp)
    .filter((r) => r.path.includes('lol-gameflow/v1/gameflow-phase')).length;
  assert.ok(pollsBefore >= 1);
  assert.ok(pollsBefore < HEARTBEAT_POLLS, `the record waited ${pollsBefore} polls`);
});

test('an answer keeps the key order of the record', async () => {
  const summoner = await invoke(browser, 'get_summoner_by_name', { name: PLAYERS.me.name });
  assert.equal(summoner.ok, true, summoner.message);
  assert.deepEqual(summoner.keys, ['gameName', 'tagLine', 'summonerLevel', 'profileIconId', 'puuid']);
});
