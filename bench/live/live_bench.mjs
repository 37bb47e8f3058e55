// The live-game benchmark: the release program under WebKitWebDriver beside the simulated
// client in a ten-player game, every client request held for a fixed delay. Prints min/median/
// max over the runs.
//   node live_bench.mjs [--build <release build>] [--runs 3] [--delay 20] [--idle 60]
//                       [--games 1,10,20] [--soak MINUTES] [--hang-runs 1]
// Run it through bench/live/run, which gives it a display and a process list of its own.
//
// Fill scenario, per games-per-player count: from opening the live page to ten filled cards
// (each showing that many games), the time and the CPU of the program and of its web process;
// the client requests for the analysis's documents against the distinct documents; the most
// requests in flight at once; then the resting CPU on the page over --idle seconds. With
// --soak, the web process's anonymous memory and PSS every minute with the page open.
// Hang scenario: one player's history never finishes; when the nine other cards filled, when
// the run completed, and the most runs and client requests in flight.

import { spawn } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { CLK_TCK, stat, tree } from '../proc.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const require = createRequire(join(repo, 'tests', 'e2e', 'package.json'));
const { remote } = await import(pathToFileURL(require.resolve('webdriverio')).href);

const opts = { build: join(repo, 'build', 'release'), runs: 3, delay: 20, idle: 60, games: '1,10,20', soak: 0,
  'hang-runs': 1 };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['runs', 'delay', 'idle', 'soak', 'hang-runs']) opts[k] = Number(opts[k]);
const GAMES = String(opts.games).split(',').map(Number);
const APP = join(opts.build, 'src', 'kestrune-app');
const FAKE = join(opts.build, 'tools', 'fake-client', 'LeagueClientUx.exe');
const FIXTURES = join(repo, 'tests', 'fixtures', 'fake-client');
const DRIVER = process.env.KESTRUNE_WEBDRIVER || 'WebKitWebDriver';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((res, rej) => {
    const s = createServer();
    s.once('error', rej);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => res(port)); });
  });
}

// ---- processes ----
const comm = (pid) => { try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; } };
const webProcesses = (pid) => tree(pid).filter((p) => comm(p) === 'WebKitWebProces');
function cpuSeconds(pids) {
  let t = 0;
  for (const p of pids) { try { const s = stat(p); t += Number(s[11]) + Number(s[12]); } catch { /* gone */ } }
  return t / CLK_TCK;
}
function rollup(pids, field) {
  let kb = 0;
  const re = new RegExp(`^${field}:\\s+(\\d+)`, 'm');
  for (const p of pids) { try { kb += Number(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(re)[1]); } catch { /* gone */ } }
  return kb / 1024;
}
function programPid(driverPid) {
  for (const p of tree(driverPid)) {
    try { if (readlinkSync(`/proc/${p}/exe`) === APP) return p; } catch { /* not ours */ }
  }
  return null;
}

// ---- the scene: ten players with `games` games each (the user is the demo player) ----
const ME = '7c1f0a52-3d1e-5b8a-9f64-0d2c4e6a8b10';
const PLAYERS = [ME, ...Array.from({ length: 9 }, (_, k) => `b0b00000-0000-5000-8000-00000000000${k + 1}`)];
const NAMES = ['晨星', ...Array.from({ length: 9 }, (_, k) => `玩家${k + 1}`)];
const TIERS = ['GOLD', 'SILVER', 'PLATINUM', 'EMERALD', 'DIAMOND', 'BRONZE', 'IRON', 'MASTER', 'GOLD', 'SILVER'];

function summoner(k) {
  return { accountId: 8100000 + k, displayName: '', gameName: NAMES[k], internalName: '', nameChangeFlag: false,
    percentCompleteForNextLevel: 10, privacy: 'PUBLIC', profileIconId: 29, puuid: PLAYERS[k], summonerId: 8100000 + k,
    summonerLevel: 100 + k, tagLine: String(1000 + k), unnamed: false };
}
function ranked(k) {
  const entry = (queueType, tier) => ({ division: tier ? 'II' : 'NA', highestDivision: 'II', highestTier: tier,
    isProvisional: false, leaguePoints: 40, losses: 10, queueType, tier, wins: 12 });
  const queueMap = { RANKED_SOLO_5x5: entry('RANKED_SOLO_5x5', TIERS[k]), RANKED_FLEX_SR: entry('RANKED_FLEX_SR', '') };
  return { queueMap, queues: Object.values(queueMap) };
}
function stats(win, n) {
  return { win, kills: 2 + (n % 9), deaths: 1 + (n % 7), assists: 3 + (n % 11), goldEarned: 9000, goldSpent: 8800,
    item0: 0, item1: 0, item2: 0, item3: 0, item4: 0, item5: 0, item6: 0, perkPrimaryStyle: 8000, perkSubStyle: 8100,
    totalDamageDealt: 90000, totalDamageDealtToChampions: 15000 + n * 300, totalDamageTaken: 18000, totalHeal: 3000,
    totalMinionsKilled: 150 };
}
// One game of player k: the player and nine strangers of its own.
function game(k, j) {
  const gameId = 9400000000 + k * 1000 + j;
  const seats = [PLAYERS[k], ...Array.from({ length: 9 }, (_, s) => `cafe${k}${String(j).padStart(2, '0')}${s}-0000-5000-8000-000000000000`)];
  const created = Date.parse('2026-12-20T10:00:00Z') - (k * 100 + j) * 3600000;
  return {
    endOfGameResult: 'GameComplete', gameCreation: created, gameCreationDate: new Date(created).toISOString(),
    gameDuration: 1800, gameId, gameMode: 'CLASSIC', gameModeMutators: [], gameType: 'MATCHED_GAME',
    gameVersion: '16.24.1', mapId: 11, platformId: 'HN1', queueId: 420, seasonId: 0, teams: [],
    participantIdentities: seats.map((puuid, i) => ({ participantId: i + 1, player: { accountId: 0, currentAccountId: 0,
      currentPlatformId: 'HN1', gameName: i === 0 ? NAMES[k] : `路人${k}${j}${i}`, matchHistoryUri: '', platformId: 'HN1',
      profileIcon: 0, puuid, summonerId: 0, summonerName: '', tagLine: String(20000 + i) } })),
    participants: seats.map((_, i) => ({ championId: [1, 22, 64, 99, 103, 157, 11, 51, 266, 412][(i + j) % 10],
      participantId: i + 1, spell1Id: 4, spell2Id: 32, stats: { ...stats(i < 5 ? (j % 3 !== 0) : (j % 3 === 0), i + j),
        participantId: i + 1 }, teamId: i < 5 ? 100 : 200 })),
  };
}
function sceneDocuments(games) {
  const docs = new Map();
  PLAYERS.forEach((puuid, k) => {
    const details = Array.from({ length: Math.max(games, 20) }, (_, j) => game(k, j));
    for (const d of details) docs.set(`lol-match-history/v1/games/${d.gameId}`, d);
    const own = details.slice(0, games).map((d) => ({ ...d, participantIdentities: [d.participantIdentities[0]],
      participants: [d.participants[0]] }));
    docs.set(`lol-summoner/v2/summoners/puuid/${puuid}`, summoner(k));
    docs.set(`lol-ranked/v1/ranked-stats/${puuid}`, ranked(k));
    docs.set(`lol-match-history/v1/products/lol/${puuid}/matches`, { accountId: 8100000 + k, platformId: 'HN1',
      games: { gameBeginDate: '', gameCount: own.length, gameEndDate: '', gameIndexBegin: 0,
        gameIndexEnd: Math.max(own.length - 1, 0), games: own } });
  });
  const entry = (puuid, n) => ({ championId: [157, 103, 1, 22, 64, 99, 51, 412, 266, 11][n], puuid,
    selectedPosition: '', summonerId: n, teamParticipantId: 0 });
  docs.set('lol-gameflow/v1/session', { phase: 'InProgress', gameData: { gameId: 9300000001, isCustomGame: false,
    queue: { id: 420, type: 'RANKED_SOLO_5x5' }, teamOne: PLAYERS.slice(0, 5).map(entry),
    teamTwo: PLAYERS.slice(5).map((p, i) => entry(p, i + 5)) } });
  return docs;
}
const ANALYSIS = /^\/lol-(match-history\/v1\/(games|products)|ranked\/v1\/ranked-stats|summoner\/v2\/summoners\/puuid)\//;

// ---- the simulated client and the program ----
async function startClient(caFile) {
  const port = await freePort();
  const child = spawn(FAKE, [`--remoting-auth-token=bench${port}`, `--app-port=${port}`,
    `--fixtures=${FIXTURES}`, `--ca-out=${caFile}`], { stdio: ['ignore', 'pipe', 'inherit'] });
  const control = await new Promise((res, rej) => {
    let out = '';
    child.stdout.on('data', (d) => { out += d; const m = out.match(/ready \d+ (\d+)/); if (m) res(Number(m[1])); });
    child.once('exit', (c) => rej(new Error(`the simulated client ended with ${c}`)));
  });
  const call = async (method, path, body) => {
    const r = await fetch(`http://127.0.0.1:${control}${path}`, { method, body });
    if (!r.ok) throw new Error(`${method} ${path}: ${r.status}`);
    return r.status === 204 ? null : r.json();
  };
  const stop = async () => { child.kill('SIGTERM'); await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r))); };
  return { call, stop };
}

async function loadScene(client, games) {
  for (const [path, body] of sceneDocuments(games)) {
    await client.call('PUT', `/documents?path=${encodeURIComponent(path)}&type=application/json`, JSON.stringify(body));
  }
  await client.call('PUT', '/phase', 'InProgress');
}

async function startProgram(home, caFile) {
  const port = await freePort();
  const env = { ...process.env, KESTRUNE_LCU_CA_FILE: caFile, KESTRUNE_LOG: 'warn,kestrune_app_lib::command::session=info',
    XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };
  for (const d of ['data', 'cache', 'config']) mkdirSync(join(home, d), { recursive: true });
  const logFile = join(home, 'program.log');
  const log = openSync(logFile, 'w');
  const driver = spawn(DRIVER, [`--port=${port}`], { env, cwd: home, stdio: ['ignore', 'ignore', log], detached: true });
  closeSync(log);
  for (let i = 0; i < 200; i++) {
    try { if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break; } catch { /* not yet */ }
    await sleep(50);
  }
  const browser = await remote({ hostname: '127.0.0.1', port, logLevel: 'silent', connectionRetryCount: 0,
    capabilities: { browserName: 'kestrune-app', 'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary: APP, args: ['--automation'] } } });
  const pid = programPid(driver.pid);
  await browser.setTimeout({ script: 180000 });
  const stop = async () => {
    try { await browser.deleteSession(); } catch { /* ended */ }
    try { process.kill(-driver.pid, 'SIGTERM'); } catch { /* ended */ }
    await sleep(500);
    try { process.kill(-driver.pid, 'SIGKILL'); } catch { /* ended */ }
  };
  return { browser, pid, stop, log: () => readFileSync(logFile, 'utf8') };
}

function invoke(browser, cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.webkit.messageHandlers.ipc.postMessage({ cmd: c, args: a }).then((t) => done(JSON.parse(t)), (e) => done({ error: String(e) }));
  }, cmd, args);
}

// The cards as the page shows them: filled (with its count of games) or not.
function cards(browser) {
  return browser.execute(() => [...document.querySelectorAll('.player-card')].map((card) => ({
    filled: Boolean(card.querySelector('.game-name')) && !card.querySelector('.card-waiting'),
    name: card.querySelector('.game-name')?.textContent.trim() ?? '',
    games: card.querySelectorAll('.game-item').length,
  })));
}

// Resolves in the page with the page's clock once `count` cards pass `test`.
function cardsFilled(browser, want, games, skip = '') {
  return browser.executeAsync((n, g, s, done) => {
    const check = () => {
      const filled = [...document.querySelectorAll('.player-card')].filter((card) => {
        const name = card.querySelector('.game-name')?.textContent.trim();
        return name && name !== s && !card.querySelector('.card-waiting') && card.querySelectorAll('.game-item').length === g;
      });
      if (filled.length >= n) done(Date.now());
      else setTimeout(check, 20);
    };
    check();
  }, want, games, skip);
}

// The page's moment of `want` filled cards; a page that never gets there is shown.
async function filledOrTell(browser, want, games, skip = '') {
  try {
    return await cardsFilled(browser, want, games, skip);
  } catch (e) {
    throw new Error(`${want} cards of ${games} games never filled: ${JSON.stringify(await cards(browser))}`, { cause: e });
  }
}

async function withProgram(work) {
  const home = mkdtempSync(join(tmpdir(), 'kestrune-live-bench-'));
  const ca = join(home, 'root-ca.pem');
  const client = await startClient(ca);
  const program = await startProgram(home, ca);
  try {
    return await work(client, program);
  } finally {
    await program.stop();
    await client.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// Waits until the record view has its player (the program is connected and settled).
async function settle(browser) {
  await browser.waitUntil(async () => (await browser.execute(() => location.hash)).startsWith('#/Record'),
    { timeout: 60000, timeoutMsg: 'the page never reached the record' });
  await sleep(3000);
}

async function fillRun(games) {
  return withProgram(async (client, program) => {
    const { browser, pid } = program;
    await settle(browser);
    await invoke(browser, 'put_config', { key: 'matchHistoryCount', value: games });
    await loadScene(client, games);
    await client.call('POST', '/rules', JSON.stringify({ action: 'delay', path: '', delay_ms: opts.delay }));
    await client.call('DELETE', '/requests');
    const web = webProcesses(pid);
    const [p0, w0] = [cpuSeconds([pid]), cpuSeconds(web)];
    const t0 = await browser.execute(() => { location.hash = '#/Gaming'; return Date.now(); });
    const t1 = await filledOrTell(browser, 10, games);
    const r = { fill: (t1 - t0) / 1000, programCpu: cpuSeconds([pid]) - p0, webCpu: cpuSeconds(web) - w0 };
    const requests = (await client.call('GET', '/requests')).filter((q) => ANALYSIS.test(q.path));
    r.requests = requests.length;
    r.distinct = new Set(requests.map((q) => q.path)).size;
    r.inFlight = Math.max(...requests.map((q) => q.in_flight));
    // At rest: the poll goes on, every document is known.
    await sleep(5000);
    const all = tree(pid);
    const [a0, rw0] = [cpuSeconds(all), cpuSeconds(web)];
    await sleep(opts.idle * 1000);
    r.idleAll = ((cpuSeconds(tree(pid)) - a0) / opts.idle) * 100;
    r.idleWeb = ((cpuSeconds(web) - rw0) / opts.idle) * 100;
    // The same page with the poll going on but runs that find no game: what the events of a
    // run cost the page, against what the page costs by itself.
    await client.call('PUT', '/phase', 'Lobby');
    await sleep(5000);
    const lw0 = cpuSeconds(web);
    await sleep(opts.idle * 1000);
    r.idleWebNoGame = ((cpuSeconds(web) - lw0) / opts.idle) * 100;
    await client.call('PUT', '/phase', 'InProgress');
    await sleep(10000);
    if (opts.soak > 0 && games === GAMES[GAMES.length - 1]) {
      r.soak = [];
      const t = Date.now();
      for (let m = 0; m <= opts.soak; m++) {
        await sleep(Math.max(0, t + m * 60000 - Date.now()));
        r.soak.push({ minute: m, anon: rollup(web, 'Anonymous'), pss: rollup(web, 'Pss'), program: rollup([pid], 'Pss') });
        console.error(`soak minute ${m}: web anonymous ${r.soak.at(-1).anon.toFixed(0)} MiB, PSS ${r.soak.at(-1).pss.toFixed(0)} MiB`);
      }
    }
    return r;
  });
}

// Runs in flight over the program's log: a run starts with its first player of team one and
// ends with its completion or failure line.
function runsInFlight(log) {
  let now = 0;
  let most = 0;
  for (const line of log.split('\n')) {
    if (line.includes('Processing player 1/') && line.includes(ME)) { now += 1; most = Math.max(most, now); }
    if (/Session data processing completed|Failed to process session data/.test(line)) now = Math.max(0, now - 1);
  }
  return most;
}

async function hangRun() {
  const games = 10;
  return withProgram(async (client, program) => {
    const { browser } = program;
    await settle(browser);
    await invoke(browser, 'put_config', { key: 'matchHistoryCount', value: games });
    await loadScene(client, games);
    const hung = PLAYERS[2];
    await client.call('POST', '/rules', JSON.stringify({ action: 'hang', path: `lol-match-history/v1/products/lol/${hung}/matches` }));
    await client.call('POST', '/rules', JSON.stringify({ action: 'delay', path: '', delay_ms: opts.delay }));
    await client.call('DELETE', '/requests');
    const t0 = await browser.execute(() => { location.hash = '#/Gaming'; return Date.now(); });
    const nine = await filledOrTell(browser, 9, games, NAMES[2]);
    let completed = NaN;
    const deadline = Date.now() + 240000;
    while (Date.now() < deadline) {
      // The first run's completion (its markers and complete record follow the hung player).
      if (/Session data processing completed/.test(program.log())) { completed = Date.now(); break; }
      await sleep(200);
    }
    const requests = (await client.call('GET', '/requests')).filter((q) => ANALYSIS.test(q.path));
    return { nine: (nine - t0) / 1000, completed: (completed - t0) / 1000, runs: runsInFlight(program.log()),
      inFlight: Math.max(...requests.map((q) => q.in_flight)),
      hungRequests: requests.filter((q) => q.path.includes(hung)).length };
  });
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const rows = {};
const add = (key, v) => (rows[key] ??= []).push(v);
let soak;
for (let run = 1; run <= opts.runs; run++) {
  for (const g of GAMES) {
    const r = await fillRun(g);
    add(`${g} games/player: open → ten filled cards, s`, r.fill);
    add(`${g} games/player: program CPU to ten cards, s`, r.programCpu);
    add(`${g} games/player: web process CPU to ten cards, s`, r.webCpu);
    add(`${g} games/player: client requests (analysis documents)`, r.requests);
    add(`${g} games/player: distinct documents`, r.distinct);
    add(`${g} games/player: most requests in flight`, r.inFlight);
    add(`${g} games/player: resting CPU, all processes, % of a core`, r.idleAll);
    add(`${g} games/player: resting CPU, web process, % of a core`, r.idleWeb);
    add(`${g} games/player: resting CPU, web process, runs out of game, %`, r.idleWebNoGame);
    if (r.soak) soak = r.soak;
    console.error(`run ${run}/${opts.runs}, ${g} games done`);
  }
}
for (let run = 1; run <= opts['hang-runs']; run++) {
  const h = await hangRun();
  add('hung history: open → nine other cards filled, s', h.nine);
  add('hung history: open → run completed, s', h.completed);
  add('hung history: most runs in flight', h.runs);
  add('hung history: most client requests in flight', h.inFlight);
  add('hung history: requests naming the hung player (summoner, history, rank)', h.hungRequests);
  console.error(`hang run ${run} done`);
}

const f = (x) => (Number.isFinite(x) ? (Number.isInteger(x) ? String(x) : Math.abs(x) < 10 ? x.toFixed(2) : x.toFixed(1)) : 'n/a');
console.log(`live-game benchmark: ${opts.runs} runs, ${opts.delay} ms per client request, resting over ${opts.idle} s`);
console.log(`${'figure'.padEnd(64)} ${'min'.padStart(8)} ${'median'.padStart(8)} ${'max'.padStart(8)}`);
for (const [key, xs] of Object.entries(rows)) {
  const s = [...xs].sort((p, q) => p - q);
  console.log(`${key.padEnd(64)} ${f(s[0]).padStart(8)} ${f(median(s)).padStart(8)} ${f(s[s.length - 1]).padStart(8)}`);
}
if (soak) {
  console.log(`soak, ${GAMES[GAMES.length - 1]} games/player (MiB): minute, web anonymous, web PSS, program PSS`);
  for (const s of soak) console.log(`  ${String(s.minute).padStart(3)} ${s.anon.toFixed(1).padStart(8)} ${s.pss.toFixed(1).padStart(8)} ${s.program.toFixed(1).padStart(8)}`);
  const base = soak.find((s) => s.minute === 5) ?? soak[0];
  const later = soak.filter((s) => s.minute >= base.minute);
  const spread = Math.max(...later.map((s) => Math.abs(s.anon - base.anon)));
  console.log(`  web anonymous after minute ${base.minute}: within ${spread.toFixed(1)} MiB of ${base.anon.toFixed(1)}`);
}
process.exit(0);
