// The record view with the (simulated) client already running when the program starts, as
// `scripts/run --demo` has it: the pages of the match list, and looking players up by name
// in the title bar's search box.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { clientRequests, prepareClientTrust, startClient } from './fake-client.mjs';
import { outDir, startSession } from './harness.mjs';
import {
  ASSET, PLAYERS, contentBackground, currentRoute, demoGames, demoRecord, rateFigures, readRecordView, screenshot,
  waitForView,
} from './record-view.mjs';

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

// The games the cards show, told by their champion pictures: every card shows its own
// game's champion, and the demo games follow each other with different champions.
const shownChampions = (view) => view.cards.map((c) => c.champion.src);
const championsOf = (games) => games.map((g) => `${ASSET}/champion/${g.participants[0].championId}`);

async function pager(action) {
  const buttons = await browser.$$('.pager button');
  await buttons[action === 'next' ? 1 : 0].click();
}

async function search(text) {
  const box = await browser.$('.search input');
  await box.setValue(text);
  await browser.keys('Enter');
}

test('the record of the signed-in player opens at start', async () => {
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
    { timeout: 60000, timeoutMsg: 'the page never left the loading view' });
  const view = await waitForView(browser, (v) => v.name === '晨星' && v.cards.length === 10, 'the first page of 晨星');
  assert.deepEqual(shownChampions(view), championsOf(demoGames(PLAYERS.me.puuid).slice(0, 10)));
});

test('paging: ten games a page, the last page short, no page past it, and back again', async () => {
  const games = demoGames(PLAYERS.me.puuid);
  assert.equal(games.length, 25);

  await pager('next');
  const second = await waitForView(browser, (v) => v.page === '2' && v.cards.length === 10 &&
    shownChampions(v)[0] === championsOf(games.slice(10, 11))[0], 'page 2');
  assert.deepEqual(shownChampions(second), championsOf(games.slice(10, 20)));
  await screenshot(browser, join(outDir(), 'record-page-2.png'));

  await pager('next');
  const third = await waitForView(browser, (v) => v.page === '3' && v.cards.length === 5, 'page 3');
  assert.deepEqual(shownChampions(third), championsOf(games.slice(20, 25)));

  // Positions 30 to 39 do not exist: the load fails without a word and page 3 stays.
  // The click sets the list loading at once, so the pager is free again only after the load.
  await pager('next');
  await browser.waitUntil(async () => browser.execute(() => !document.querySelectorAll('.pager button')[0].disabled),
    { timeout: 30000, timeoutMsg: 'the pager stayed busy' });
  const still = await readRecordView(browser);
  assert.equal(still.page, '3');
  assert.deepEqual(shownChampions(still), championsOf(games.slice(20, 25)));

  await pager('previous');
  const back = await waitForView(browser, (v) => v.page === '2' && v.cards.length === 10, 'page 2 again');
  assert.deepEqual(shownChampions(back), championsOf(games.slice(10, 20)));
});

test('a search by name opens that player\'s record and empties the box', async () => {
  await search(PLAYERS.friend.name);
  await browser.waitUntil(async () => (await currentRoute(browser)).query.name === PLAYERS.friend.name,
    { timeout: 30000, timeoutMsg: 'the search never opened the record' });
  const route = await currentRoute(browser);
  assert.equal(route.path, '/Record');
  assert.match(route.query.t, /^\d+$/);

  const games = demoGames(PLAYERS.friend.puuid);
  const solo = demoRecord(PLAYERS.friend.puuid, 420);
  const view = await waitForView(browser, (v) => v.name === 'Ashen Fox' && v.cards.length === games.length &&
    v.ranks[1]?.figures[0] === rateFigures(demoRecord(PLAYERS.friend.puuid, 440))[0], 'the record of Ashen Fox');
  assert.equal(view.tagLine, '#EUW1 艾欧尼亚');
  assert.equal(view.level, '88');
  assert.deepEqual(view.profile, { src: `${ASSET}/profile/4567`, loaded: true, complete: true });
  // Master and above show league points instead of a division.
  assert.deepEqual(view.ranks.map((r) => [r.standing, r.figures]), [
    ['璀璨钻石 IV', rateFigures(solo)],
    ['超凡大师 123', rateFigures(demoRecord(PLAYERS.friend.puuid, 440))],
  ]);
  assert.deepEqual(shownChampions(view), championsOf(games));
  assert.ok(view.cards.every((c) => c.champion.loaded && c.spells.every((s) => s.loaded)));
  assert.equal(await browser.execute(() => document.querySelector('.search input').value), '');
  await screenshot(browser, join(outDir(), 'search-dark.png'));
});

test('a name the client does not know shows the look-up error and no figures', async () => {
  await search('  无此人#0000 ');
  await browser.waitUntil(async () => (await currentRoute(browser)).query.name === '无此人#0000',
    { timeout: 30000, timeoutMsg: 'the search never opened the record' });
  // The new page asks the client for the player, and the client does not know it; once
  // the list's load has ended, nothing has changed on the panel or the list.
  const lookup = `name=${encodeURIComponent('无此人#0000')}`;
  await browser.waitUntil(async () => (await clientRequests(client)).some((r) => r.query === lookup),
    { timeout: 30000, timeoutMsg: 'the program never asked the client for the player' });
  await browser.waitUntil(async () => browser.execute(() => !document.querySelectorAll('.pager button')[1].disabled),
    { timeout: 30000, timeoutMsg: 'the list never finished loading' });
  const view = await readRecordView(browser);
  assert.deepEqual(view.cards, []);
  assert.deepEqual(view.ranks, []);
  const shown = await browser.execute(() => [...document.querySelectorAll('.lookup-name, .lookup-text')].map((e) => e.textContent.trim()));
  assert.deepEqual(shown, ['无此人#0000', '请求失败或认证失效']);
  await screenshot(browser, join(outDir(), 'record-unknown.png'));
});

test('the searched record in the light theme', async () => {
  await search(PLAYERS.friend.name);
  await waitForView(browser, (v) => v.name === 'Ashen Fox' && v.cards.length === 7 && v.ranks[0]?.figures[0] !== '胜率：0%',
    'the record of Ashen Fox again');
  await (await browser.$('.theme-switch')).click();
  await browser.waitUntil(async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)',
    { timeout: 10000, timeoutMsg: 'the content view never turned light' });
  await screenshot(browser, join(outDir(), 'search-light.png'));
});
