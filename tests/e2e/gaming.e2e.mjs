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

import { loadInGameScene, sceneDocuments } from '../../tools/fake-client/in-game-scene.mjs';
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
      waiting: Boolean(card.querySelector('.card-waiting')) && !card.querySelector('.card-failed'),
      failed: card.querySelector('.failed-text')?.textContent.trim() ?? null,
      name: card.querySelector('.game-name')?.textContent.trim() ?? null,
      rank: card.querySelector('.rank-text')?.textContent.trim() ?? null,
      marker: card.querySelector('.marker')?.textContent.trim() ?? null,
      aram: card.querySelector('.aram-summary')?.textContent.trim() ?? null,
      games: card.querySelectorAll('.game-item').length,
    }))));
}

// Where the cards fail to hold their content, as readable lines: an element inside a card
// whose content is wider than its box (a text cut or pushed out), an element drawn outside
// its card, and two cards whose boxes overlap. A scrolling or clipping element is measured by
// its own box; what it holds may pass its edges.
function layoutFaults(browser) {
  return browser.execute(() => {
    const faults = [];
    const name = (e) => `${e.className?.baseVal ?? e.className}`;
    const cards = [...document.querySelectorAll('.player-card')];
    const boxes = cards.map((card) => card.getBoundingClientRect());
    cards.forEach((card, n) => {
      const box = boxes[n];
      const clipped = (e) => {
        for (let up = e.parentElement; up && up !== card; up = up.parentElement) {
          if (getComputedStyle(up).overflowX !== 'visible' || getComputedStyle(up).overflowY !== 'visible') return true;
        }
        return false;
      };
      // The level badge stands on the avatar's corner and past it by design.
      for (const e of card.querySelectorAll('*')) {
        if (e.classList.contains('avatar')) continue;
        const style = getComputedStyle(e);
        if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1 && style.overflowX !== 'auto'
          && style.textOverflow !== 'ellipsis') faults.push(`card ${n} ${name(e)}: ${e.scrollWidth} > ${e.clientWidth}`);
        const r = e.getBoundingClientRect();
        if (r.width === 0 || r.height === 0 || clipped(e)) continue;
        if (r.left < box.left - 1 || r.right > box.right + 1 || r.top < box.top - 1 || r.bottom > box.bottom + 1) {
          faults.push(`card ${n} ${name(e)} outside its card: [${Math.round(r.top)}, ${Math.round(r.bottom)}]`
            + ` in [${Math.round(box.top)}, ${Math.round(box.bottom)}]`);
        }
      }
      boxes.forEach((other, m) => {
        if (m > n && other.left < box.right - 1 && box.left < other.right - 1 && other.top < box.bottom - 1
          && box.top < other.bottom - 1) faults.push(`cards ${n} and ${m} overlap`);
      });
    });
    return faults;
  });
}

// The texts inside the cards below 4.5:1 against the ground they are drawn on (the grounds of
// the element and its ancestors laid over one another, the text faded by their opacity).
function faintTexts(browser) {
  return browser.execute(() => {
    const rgba = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return [r, g, b, a];
    };
    const over = (top, under) => top.slice(0, 3).map((v, i) => v * top[3] + under[i] * (1 - top[3])).concat(1);
    const luminance = (c) => {
      const [r, g, b] = c.slice(0, 3).map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const faint = [];
    for (const e of document.querySelectorAll('.player-card *')) {
      const text = [...e.childNodes].filter((c) => c.nodeType === Node.TEXT_NODE).map((c) => c.textContent.trim()).join('');
      if (!text || e.getClientRects().length === 0) continue;
      const chain = [];
      let opacity = 1;
      for (let up = e; up; up = up.parentElement) {
        chain.unshift(rgba(getComputedStyle(up).backgroundColor));
        opacity *= Number(getComputedStyle(up).opacity);
      }
      const ground = chain.reduce((under, top) => over(top, under), [255, 255, 255, 1]);
      const colour = rgba(getComputedStyle(e).color);
      const shown = over([...colour.slice(0, 3), colour[3] * opacity], ground);
      const [x, y] = [luminance(shown), luminance(ground)].sort((p, q) => q - p);
      const ratio = (x + 0.05) / (y + 0.05);
      if (ratio < 4.5) faint.push(`"${text}" (${name(e)}): ${getComputedStyle(e).color} at ${ratio.toFixed(2)}:1`);
    }
    function name(e) { return `${e.className?.baseVal ?? e.className}`; }
    return faint;
  });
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

  test('every card holds its content from the smallest window to 1920x1080 in both themes', async () => {
    for (const [width, height] of [[1000, 640], [1200, 800], [1920, 1080]]) {
      await browser.setWindowRect(null, null, width, height);
      await browser.waitUntil(async () => (await browser.execute(() => window.innerWidth)) === width,
        { timeout: 10000, timeoutMsg: `the window never became ${width} wide` });
      for (const theme of ['light', 'dark']) {
        const isLight = async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)';
        if ((await isLight()) !== (theme === 'light')) await (await browser.$('.theme-switch')).click();
        await browser.waitUntil(async () => (await isLight()) === (theme === 'light'), { timeout: 10000 });
        const at = `${width}x${height} ${theme}`;
        await screenshot(browser, join(outDir(), `gaming-hold-${theme}-${width}x${height}.png`));
        assert.deepEqual(await layoutFaults(browser), [], at);
        if (theme === 'light') assert.deepEqual(await faintTexts(browser), [], at);
      }
    }
  });

  test('the expanded recent-data panel reads at 4.5:1 in the light theme', async () => {
    const isLight = async () => (await contentBackground(browser)) === 'rgb(245, 247, 250)';
    if (!(await isLight())) await (await browser.$('.theme-switch')).click();
    await browser.waitUntil(isLight, { timeout: 10000 });
    await (await browser.$('.team-one .player-card .recent-header')).click();
    await browser.waitUntil(async () => browser.execute(() => Boolean(document.querySelector('.recent-card.expanded'))),
      { timeout: 10000, timeoutMsg: 'the panel never opened' });
    await screenshot(browser, join(outDir(), 'gaming-light-expanded.png'));
    assert.deepEqual(await faintTexts(browser), []);
    await (await browser.$('.recent-card.expanded .recent-header')).click();
  });

  // A player whom the client does not know: its summoner look-up fails in every run. Its card
  // says so in its seat, and neither it nor any other card changes over three polls.
  test('a player who cannot be looked up keeps a stable card across three polls', async () => {
    await browser.setWindowRect(0, 0, 1200, 800);
    await browser.waitUntil(async () => (await browser.execute(() => window.innerWidth)) === 1200,
      { timeout: 10000, timeoutMsg: 'the window never became 1200 wide' });
    const session = sceneDocuments().get('lol-gameflow/v1/session');
    const unknown = 'dead0000-0000-5000-8000-000000000000';
    session.gameData.teamTwo[4].puuid = unknown;
    const r = await fetch(`http://127.0.0.1:${client.control}/documents?path=${encodeURIComponent('lol-gameflow/v1/session')}&type=application/json`,
      { method: 'PUT', body: JSON.stringify(session) });
    assert.ok(r.ok);
    let teams;
    await browser.waitUntil(async () => {
      teams = await readTeams(browser);
      return teams[1][3]?.failed === '4号位 查询失败';
    }, { timeout: 60000, interval: 250, timeoutMsg: `the failed card never showed: ${JSON.stringify(teams)}` });
    const settled = await readTeams(browser);
    assert.deepEqual(settled[1].map((c) => c.name), ['夜航船', '双子甲', '双子乙', null]);
    assert.ok(settled.flat().every((c) => !c.waiting), JSON.stringify(settled));

    const states = new Set();
    const until = Date.now() + 16000;  // three polls of 5 s
    while (Date.now() < until) {
      states.add(JSON.stringify(await readTeams(browser)));
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
    assert.deepEqual([...states].map((s) => JSON.parse(s)), [settled]);
    // A picture of the X screen itself, not the driver's copy of the view.
    execFileSync('import', ['-window', 'root', join(outDir(), 'gaming-failed-player.png')]);
  });
});
