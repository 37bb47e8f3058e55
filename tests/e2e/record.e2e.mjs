// The program's own page as a newcomer meets it: started before the game client, it waits
// on the loading view; once the (simulated) client runs, it shows the signed-in player's
// record with a page of games, and the title bar's switch turns it light.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { prepareClientTrust, startClient } from './fake-client.mjs';
import { outDir, startSession } from './harness.mjs';
import {
  ASSET, PLAYERS, contentBackground, currentRoute, demoGames, demoRecord, invoke, rateFigures, readRecordView,
  screenshot, waitForView,
} from './record-view.mjs';

const QUEUE_NAMES = { 420: '单双排', 430: '匹配', 440: '灵活排', 450: '大乱斗' };

let trust;
let session;
let browser;
let client;

before(async () => {
  trust = prepareClientTrust();
  session = await startSession();
  browser = session.browser;
});

after(async () => {
  await session?.stop();
  await client?.stop();
  trust?.cleanup();
});

test('without a client the loading view waits and the menu is empty', async () => {
  await browser.waitUntil(async () => (await browser.execute(() =>
    document.querySelector('.loading-text')?.textContent)) === '等待连接客户端...',
  { timeout: 30000, timeoutMsg: 'the loading view never showed' });
  assert.equal((await currentRoute(browser)).path, '/Loading');
  const side = await browser.execute(() => ({
    entries: document.querySelectorAll('.side-navigation .n-menu-item').length,
    waiting: Boolean(document.querySelector('.side-navigation .own-button .rotating-icon')),
  }));
  assert.deepEqual(side, { entries: 0, waiting: true });
  // The monitor's first word about the client goes out within two seconds; the view stays.
  await browser.waitUntil(async () => (await invoke(browser, 'get_my_summoner')).ok === false,
    { timeout: 30000, timeoutMsg: 'get_my_summoner answered without a client' });
  assert.equal((await currentRoute(browser)).path, '/Loading');
  await screenshot(browser, join(outDir(), 'loading.png'));
});

test('the client arrives: the record of the signed-in player with a page of games', async () => {
  client = await startClient(trust.caFile);
  await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
    { timeout: 60000, timeoutMsg: 'the page never left the loading view' });
  assert.equal((await currentRoute(browser)).query.name, PLAYERS.me.name);

  const games = demoGames(PLAYERS.me.puuid);
  const solo = demoRecord(PLAYERS.me.puuid, 420);
  const flex = demoRecord(PLAYERS.me.puuid, 440);
  // The panel's chain ends with the two win rates; the list loads beside it.
  const view = await waitForView(browser, (v) => v.name === '晨星' && v.cards.length === 10 &&
    v.ranks[1]?.figures[0] === rateFigures(flex)[0], 'the record of 晨星 with ten games');

  assert.equal(view.tagLine, '#10086 艾欧尼亚');
  assert.equal(view.server, '艾欧尼亚');
  assert.equal(view.level, '213');
  assert.deepEqual(view.profile, { src: `${ASSET}/profile/29`, loaded: true, complete: true });

  assert.deepEqual(view.ranks.map((r) => [r.label, r.standing, r.emblem.loaded, r.figures]), [
    ['单双排', '荣耀黄金 II', true, rateFigures(solo)],
    ['灵活组排', '无 NA', true, rateFigures(flex)],
  ]);
  assert.equal(view.page, '1');

  // The first ten games in the client's order, each with its own champion, spells and items.
  view.cards.forEach((card, i) => {
    const game = games[i];
    const own = game.participants[0];
    const at = `card ${i} (game ${game.gameId})`;
    assert.equal(card.result, own.stats.win ? '胜利' : '失败', at);
    assert.equal(card.mode, QUEUE_NAMES[game.queueId], at);
    assert.equal(card.kda, `${own.stats.kills} / ${own.stats.deaths} / ${own.stats.assists}`, at);
    assert.deepEqual(card.champion, { src: `${ASSET}/champion/${own.championId}`, loaded: true, complete: true }, at);
    assert.deepEqual(card.spells.map((s) => [s.src, s.loaded]),
      [[`${ASSET}/spell/${own.spell1Id}`, true], [`${ASSET}/spell/${own.spell2Id}`, true]], at);
    const items = [0, 1, 2, 3, 4, 5, 6].map((n) => own.stats[`item${n}`]);
    assert.equal(card.items.length, 7, at);
    card.items.forEach((img, n) => {
      assert.equal(img.loaded, true, `${at} item slot ${n}`);
      // An empty slot (id 0) falls back to the placeholder picture.
      if (items[n] !== 0) assert.equal(img.src, `${ASSET}/item/${items[n]}`, `${at} item slot ${n}`);
    });
    assert.equal(card.players.length, 10, at);
    assert.ok(card.players.every((p) => p.loaded && p.src.startsWith(`${ASSET}/champion/`)), at);
  });

  const menu = await browser.execute(() => [...document.querySelectorAll('.side-navigation .n-menu-item')].length);
  assert.equal(menu, 3);
  await screenshot(browser, join(outDir(), 'record-dark.png'));
});

test('the tags, friends, rivals and recent performance of the signed-in player', async () => {
  // With the built-in rules: three ranked wins on top of the history give a streak tag, and
  // eleven of the latest twenty games off the ranked queues the casual one.
  const view = await waitForView(browser, (v) => v.tags.length > 0, 'the tags of 晨星');
  assert.deepEqual(view.tags, ['三连胜', '娱乐']);
  // The recent figures cover the latest twenty games of every mode.
  const recent = demoGames(PLAYERS.me.puuid).slice(0, 20);
  const wins = recent.filter((g) => g.participants[0].stats.win).length;
  assert.match(view.recent, new RegExp(`^最近表现\\s*全部 .*胜率：\\s*${Math.round((wins / recent.length) * 100)}%`));
  // Ashen Fox shared 晨星's side in seven of those games; 夜航船 met 晨星 six times, mostly
  // on the other side.
  const related = await browser.execute(() => [...document.querySelectorAll('.related')].map((r) => ({
    heading: r.querySelector('.related-heading')?.textContent.trim() ?? null,
    names: [...r.querySelectorAll('.related-name')].map((n) => n.textContent.trim()),
  })));
  assert.deepEqual(related, [
    { heading: '好友/胜率', names: ['Ashen Fox'] },
    { heading: '宿敌/胜率', names: ['夜航船'] },
  ]);
  await screenshot(browser, join(outDir(), 'record-tags.png'));
});

test('the title bar switch turns the record light, and the choice is stored', async () => {
  assert.equal(await contentBackground(browser), 'rgb(16, 16, 20)');
  await (await browser.$('.theme-switch')).click();
  await browser.waitUntil(async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)',
    { timeout: 10000, timeoutMsg: 'the content view never turned light' });
  const cards = await browser.execute(() => [...document.querySelectorAll('.record-card')]
    .map((c) => [c.classList.contains('light'), getComputedStyle(c).borderLeftWidth]));
  assert.equal(cards.length, 10);
  assert.ok(cards.every(([light, border]) => light && border === '4px'));
  await browser.waitUntil(async () => (await invoke(browser, 'get_config', { key: 'theme' })).value === 'light',
    { timeout: 10000, timeoutMsg: 'the theme "light" was never stored' });
  await screenshot(browser, join(outDir(), 'record-light.png'));
});

// The elements inside the cards whose content is wider than their box (a text cut or pushed
// out), as "class: scrollWidth > clientWidth".
function overflowingInCards(browser) {
  return browser.execute(() => [...document.querySelectorAll('.n-card *, .record-card *')]
    // The standing is drawn over its emblem and past it by design; its own box is measured.
    .filter((e) => !e.classList.contains('rank-emblem'))
    .filter((e) => e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1)
    .filter((e) => getComputedStyle(e).overflowX !== 'auto' && getComputedStyle(e).textOverflow !== 'ellipsis')
    .map((e) => `${e.className?.baseVal ?? e.className}: ${e.scrollWidth} > ${e.clientWidth}`));
}

test('the record holds from the smallest window to 1920x1080 in both themes', async () => {
  // The window refuses to become smaller than the page is laid out for.
  await browser.setWindowRect(null, null, 800, 500);
  const smallest = await browser.execute(() => [window.innerWidth, window.innerHeight]);
  assert.deepEqual(smallest, [1000, 640]);
  for (const [width, height] of [[1000, 640], [1920, 1080]]) {
    await browser.setWindowRect(null, null, width, height);
    await browser.waitUntil(async () => (await browser.execute(() => window.innerWidth)) === width,
      { timeout: 10000, timeoutMsg: `the window never became ${width} wide` });
    for (const theme of ['light', 'dark']) {
      const isLight = async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)';
      if ((await isLight()) !== (theme === 'light')) await (await browser.$('.theme-switch')).click();
      await browser.waitUntil(async () => (await isLight()) === (theme === 'light'), { timeout: 10000 });
      await waitForView(browser, (v) => v.cards.length === 10, 'ten games');
      assert.deepEqual(await overflowingInCards(browser), [], `${width}x${height} ${theme}`);
      await screenshot(browser, join(outDir(), `record-${width}x${height}-${theme}.png`));
    }
  }
  await browser.setWindowRect(null, null, 1200, 800);
});

