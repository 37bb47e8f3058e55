// Reading the program's own page as a person sees it: the route, the texts of the record
// view and the state of its pictures, and the few actions the record tests take.

import { fixture } from './fake-client.mjs';

export const ASSET = 'asset://localhost';

export const PLAYERS = {
  me: { name: '晨星#10086', puuid: '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10' },
  friend: { name: 'Ashen Fox#EUW1', puuid: 'a90e4c11-8b2d-5f37-b1c6-2e4d6f8a0c93' },
};

// The player's games as the demo client lists them (most recent first).
export function demoGames(puuid) {
  return fixture(`lol-match-history/v1/products/lol/${puuid}/matches.json`).games.games;
}

// Wins and losses of one queue among the player's listed games.
export function demoRecord(puuid, queueId) {
  const games = demoGames(puuid).filter((g) => g.queueId === queueId);
  const wins = games.filter((g) => g.participants[0].stats.win).length;
  const losses = games.length - wins;
  return { wins, losses, winRate: games.length ? Math.round((wins / games.length) * 100) : 0 };
}

// The route after "#", decoded: "/Record?name=晨星#10086&t=..." gives path and query.
export async function currentRoute(browser) {
  return browser.execute(() => {
    const hash = location.hash.slice(1);
    const q = hash.indexOf('?');
    const query = q < 0 ? {} : Object.fromEntries(new URLSearchParams(hash.slice(q + 1)));
    return { path: decodeURIComponent(q < 0 ? hash : hash.slice(0, q)), query };
  });
}

// Everything the record view shows that the tests check, read in one round trip.
export async function readRecordView(browser) {
  return browser.execute(() => {
    const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : null);
    const image = (img) => img && {
      src: img.getAttribute('src'),
      loaded: img.complete && img.naturalWidth > 0,
      complete: img.complete,
    };
    const panel = document.querySelector('.user-record');
    const cards = [...document.querySelectorAll('.record-card')].map((card) => ({
      result: text(card.querySelector('.result-text')),
      mode: text(card.querySelector('.mode-text')),
      kda: text(card.querySelector('.kda')),
      classes: card.className,
      champion: image(card.querySelector('.champion-image')),
      spells: [...card.querySelectorAll('.spell')].map(image),
      items: [...card.querySelectorAll('.items img')].map(image),
      players: [...card.querySelectorAll('.player-avatar img')].map(image),
    }));
    return {
      name: text(panel?.querySelector('.game-name')),
      tagLine: text(panel?.querySelector('.tag-line')),
      server: text(panel?.querySelector('.server-name')),
      level: text(panel?.querySelector('.profile-level')),
      profile: image(panel?.querySelector('.profile-icon')),
      tags: [...(panel?.querySelectorAll('.rank-tag') ?? [])].map(text),
      ranks: [...(panel?.querySelectorAll('.rank-card') ?? [])].map((c) => ({
        label: text(c.querySelector('.rank-label')),
        standing: text(c.querySelector('.rank-standing')),
        emblem: image(c.querySelector('.rank-emblem img')),
        figures: [...c.querySelectorAll('.rank-figures button')].map(text),
      })),
      recent: text(panel?.querySelector('.recent')),
      cards,
      page: text(document.querySelector('.pager .page-number')),
    };
  });
}

// True once every picture of the view has either loaded or failed.
export async function picturesSettled(browser) {
  return browser.execute(() => [...document.querySelectorAll('.user-record img, .record-card img')]
    .every((img) => img.complete));
}

// Calls a command over the bridge as the page does: {ok, value} or {ok: false, message}.
// `keys` is the answer's object keys in the order the page's parse gives them (the
// driver's way back does not keep the order of `value`).
export function invoke(browser, cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.webkit.messageHandlers.ipc.postMessage({ cmd: c, args: a }).then(
      (text) => {
        const value = JSON.parse(text);
        const keys = value !== null && typeof value === 'object' && !Array.isArray(value) ? Object.keys(value) : [];
        done({ ok: true, value, keys });
      },
      (e) => done({ ok: false, message: e instanceof Error ? e.message : String(e) }));
  }, cmd, args ?? {});
}

// Waits until the record view satisfies `ready` (given the view) with every picture settled,
// and gives that view.
export async function waitForView(browser, ready, what, timeout = 60000) {
  let view;
  await browser.waitUntil(async () => {
    view = await readRecordView(browser);
    return ready(view) && (await picturesSettled(browser));
  }, { timeout, timeoutMsg: `${what} never showed; last seen: ${JSON.stringify(view)?.slice(0, 600)}` });
  return view;
}

// The texts of a rank card's three buttons for a win-rate record.
export const rateFigures = ({ wins, losses, winRate }) => [`胜率：${winRate}%`, `胜场：${wins}`, `负场：${losses}`];

// The page's background colour behind the content view, as "rgb(r, g, b)".
export async function contentBackground(browser) {
  return browser.execute(() => getComputedStyle(document.querySelector('.content')).backgroundColor);
}

// Saves a screenshot of what the window shows now. The driver's picture is the last one the
// compositor drew, which may lag behind the page, most of all on a busy machine: the pictures
// are decoded and thirty animation frames pass first (a count of frames, not a time, so a
// slow machine gets as many).
export async function screenshot(browser, file) {
  await browser.executeAsync((done) => {
    const decoded = [...document.images].map((img) => img.decode().catch(() => {}));
    Promise.all(decoded).then(() => {
      let frames = 30;
      const next = () => (frames-- > 0 ? requestAnimationFrame(next) : done(true));
      requestAnimationFrame(next);
    });
  });
  await browser.saveScreenshot(file);
}
