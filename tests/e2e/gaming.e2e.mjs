// The live-game page through the real program: the simulated client in an ARAM game with
// ten seats (two premade groups, one bot), the ARAM data from a local wiki page. Both teams
// fill in, the premade markers and ARAM tags show, and the page is photographed at two
// window sizes in both themes.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { loadInGameScene } from '../../tools/fake-client/in-game-scene.mjs';
import { prepareClientTrust, startClient } from './fake-client.mjs';
import { outDir, startSession } from './harness.mjs';
import { contentBackground, currentRoute, invoke, screenshot } from './record-view.mjs';

// The wiki's champion data module as a page of our own: a few champions of the scene.
const MODULE = `{
  ["Ahri"] = { id = 103, stats = { aram = { dmg_dealt = 1.05, dmg_taken = 0.95 } } },
  ["Yasuo"] = { id = 157, stats = { aram = { dmg_dealt = 0.95, dmg_taken = 1.05, healing = 0.9, ability_haste = -10 } } },
  ["Lux"] = { id = 99, stats = { aram = { dmg_dealt = 1.1, dmg_taken = 1, shielding = 0.8, ability_haste = 0 } } },
}`;

function startWiki(work) {
  const key = join(work, 'wiki-key.pem');
  const cert = join(work, 'wiki-cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
    '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const page = `<!DOCTYPE html><html><body><pre class="mw-code mw-script" dir="ltr">${MODULE}</pre></body></html>`;
  const server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(page);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `https://127.0.0.1:${server.address().port}/wiki/Module:ChampionData/data`, caFile: cert,
    stop: () => new Promise((r) => server.close(r)),
  })));
}

// What the page shows of both columns.
async function readTeams(browser) {
  return browser.execute(() => ['one', 'two'].map((side) => [...document.querySelectorAll(`.team-${side} .player-card`)]
    .map((card) => ({
      waiting: Boolean(card.querySelector('.card-waiting')),
      name: card.querySelector('.game-name')?.textContent.trim() ?? null,
      rank: card.querySelector('.rank-text')?.textContent.trim() ?? null,
      marker: card.querySelector('.marker')?.textContent.trim() ?? null,
      aram: card.querySelector('.aram-summary')?.textContent.trim() ?? null,
      games: card.querySelectorAll('.game-item').length,
    }))));
}

describe('live-game page', () => {
  let work;
  let wiki;
  let trust;
  let session;
  let browser;
  let client;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'kestrune-e2e-gaming-'));
    wiki = await startWiki(work);
    process.env.KESTRUNE_FANDOM_URL = wiki.url;
    process.env.KESTRUNE_FANDOM_CA_FILE = wiki.caFile;
    trust = prepareClientTrust();
    session = await startSession();
    browser = session.browser;
    client = await startClient(trust.caFile);
    await loadInGameScene(client.control);
  });

  after(async () => {
    await session?.stop();
    await client?.stop();
    await wiki?.stop();
    trust?.cleanup();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test('both teams fill in with markers and ARAM tags', async () => {
    await browser.waitUntil(async () => (await currentRoute(browser)).path === '/Record',
      { timeout: 60000, timeoutMsg: 'the page never reached the record of the signed-in player' });
    const updated = await invoke(browser, 'update_fandom_data');
    assert.equal(updated.ok, true, updated.message);
    await browser.execute(() => { location.hash = '#/Gaming'; });

    let teams;
    await browser.waitUntil(async () => {
      teams = await readTeams(browser);
      return teams[0].length === 5 && teams[1].length === 4 && teams.flat().every((c) => !c.waiting)
        && teams.flat().filter((c) => c.marker).length === 4;
    }, { timeout: 120000, interval: 500, timeoutMsg: `the teams never filled in: ${JSON.stringify(teams)}` });

    const [one, two] = teams;
    assert.deepEqual(one.map((c) => c.name), ['晨星', 'Ashen Fox', '青石', 'Quiet Reed', '远山']);
    // The bot is not shown; the players behind it keep their own records.
    assert.deepEqual(two.map((c) => c.name), ['夜航船', '双子甲', '双子乙', 'Late Comer']);
    assert.deepEqual(one.map((c) => c.rank), ['黄金 II', '钻石 IV', '白银 III', '铂金 I', '无']);
    assert.deepEqual(two.map((c) => c.rank), ['白银 I', '翡翠 IV', '大师 87', '黄铜 II']);
    assert.deepEqual(one.map((c) => c.marker), ['队伍1', '队伍1', null, null, null]);
    assert.deepEqual(two.map((c) => c.marker), [null, '队伍2', '队伍2', null]);
    assert.deepEqual(one.map((c) => c.aram), ['削弱', '增强', null, null, null]);
    assert.deepEqual(two.map((c) => c.aram), ['调整', null, null, null]);
    assert.ok(one[0].games >= 1 && one[0].games <= 4, `games of 晨星: ${one[0].games}`);
    assert.equal(two[1].games, 3);
  });

  test('screenshots at two sizes in both themes', async () => {
    for (const theme of ['dark', 'light']) {
      if (theme === 'light') {
        await (await browser.$('.theme-switch')).click();
        await browser.waitUntil(async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)',
          { timeout: 10000, timeoutMsg: 'the page never turned light' });
      }
      for (const [width, height] of [[1200, 800], [1600, 1000]]) {
        await browser.setWindowSize(width, height);
        await browser.waitUntil(async () => (await browser.execute(() => window.innerWidth)) <= width,
          { timeout: 10000, timeoutMsg: `the window never took ${width}×${height}` });
        await screenshot(browser, join(outDir(), `gaming-${theme}-${width}x${height}.png`));
      }
    }
  });
});
