// The page benchmark: the release program under WebKitWebDriver beside the simulated client,
// and a bare WebKitGTK window showing the same record view without scripts as the floor of the
// stack, both measured at once. Prints min/median/max over the runs.
//   node page_bench.mjs --build <release build> [--runs 5] [--idle 60] [--settle 15] [--acceleration on|off]
// Run it through bench/page/run, which gives it a display and a process list of its own.

import { execFileSync, spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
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

const opts = { build: join(repo, 'build', 'release'), runs: 5, idle: 60, settle: 15, acceleration: '' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
opts.runs = Number(opts.runs);
opts.idle = Number(opts.idle);
opts.settle = Number(opts.settle);
const APP = join(opts.build, 'src', 'kestrune-app');
const FAKE = join(opts.build, 'tools', 'fake-client', 'LeagueClientUx.exe');
const BARE = join(opts.build, 'bench', 'page', 'bench_bare_window');
const FIXTURES = join(repo, 'tests', 'fixtures', 'fake-client');
const PAGE_ASSETS = join(repo, 'web', 'dist', 'assets');
const DRIVER = process.env.KESTRUNE_WEBDRIVER || 'WebKitWebDriver';
const ME = '晨星#10086';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((res, rej) => {
    const s = createServer();
    s.once('error', rej);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => res(port)); });
  });
}

// ---- processes ----
// The boot time to the clock tick: /proc/stat's btime is cut to whole seconds, which would put
// every exec up to a second early.
const bootMs = Date.now() - Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
const startMs = (pid) => bootMs + (Number(stat(pid)[19]) / CLK_TCK) * 1000;
function cpuTicks(pids) {
  let t = 0;
  for (const p of pids) { try { const s = stat(p); t += Number(s[11]) + Number(s[12]); } catch { /* gone */ } }
  return t;
}
function pssMiB(pids) {
  let kb = 0;
  for (const p of pids) {
    try { kb += Number(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]); } catch { /* gone */ }
  }
  return kb / 1024;
}
function programPid(driverPid) {
  for (const p of tree(driverPid)) {
    try { if (readlinkSync(`/proc/${p}/exe`) === APP) return p; } catch { /* not ours */ }
  }
  return null;
}

// ---- the simulated client and the program ----
async function startClient(caFile) {
  const port = await freePort();
  const child = spawn(FAKE, [`--remoting-auth-token=bench${port}`, `--app-port=${port}`,
    `--fixtures=${FIXTURES}`, `--ca-out=${caFile}`], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((res, rej) => {
    let out = '';
    child.stdout.on('data', (d) => { out += d; if (/ready \d+ \d+/.test(out)) res(); });
    child.once('exit', (c) => rej(new Error(`the simulated client ended with ${c}`)));
  });
  return async () => { child.kill('SIGTERM'); await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r))); };
}

async function startProgram(home, caFile) {
  const port = await freePort();
  // The shell's info lines say which compositing the program chose, for the bare window.
  const env = { ...process.env, KESTRUNE_LCU_CA_FILE: caFile, KESTRUNE_LOG: 'warn,kestrune_app_lib::shell=info',
    XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') };
  if (opts.acceleration) env.KESTRUNE_ACCELERATION = opts.acceleration;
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
  const stop = async () => {
    try { await browser.deleteSession(); } catch { /* ended */ }
    try { process.kill(-driver.pid, 'SIGTERM'); } catch { /* ended */ }
    await sleep(500);
    try { process.kill(-driver.pid, 'SIGKILL'); } catch { /* ended */ }
  };
  const acceleration = () => readFileSync(logFile, 'utf8').match(/Accelerated compositing (on|off)/)?.[1];
  return { browser, pid, stop, acceleration };
}

// Resolves in the page, with the page's clock (ms since the epoch), once the record shows the
// player's name, ten cards and every picture loaded and decoded.
function recordComplete(browser) {
  return browser.executeAsync((done) => {
    const check = () => {
      const name = document.querySelector('.user-record .game-name')?.textContent.trim();
      const cards = document.querySelectorAll('.record-card').length;
      const imgs = [...document.querySelectorAll('.user-record img, .record-card img')];
      if (name && cards === 10 && imgs.every((i) => i.complete)) {
        Promise.all(imgs.map((i) => i.decode().catch(() => {}))).then(() => done(Date.now()));
      } else {
        setTimeout(check, 5);
      }
    };
    check();
  });
}

// The record view as a page of its own for the bare window: the same markup, style rules and
// fonts, and pictures of the same sizes, without the page's scripts.
async function recordSnapshot(browser) {
  const html = await browser.execute(() => {
    const placeholders = new Map();
    const placeholder = (w, h) => {
      const key = `${w}x${h}`;
      if (!placeholders.has(key)) {
        const c = document.createElement('canvas');
        c.width = Math.max(w, 1);
        c.height = Math.max(h, 1);
        const g = c.getContext('2d');
        g.fillStyle = '#808080';
        g.fillRect(0, 0, c.width, c.height);
        placeholders.set(key, c.toDataURL('image/png'));
      }
      return placeholders.get(key);
    };
    const rules = [];
    for (const sheet of document.styleSheets) {
      const base = sheet.href || location.href;
      for (const rule of sheet.cssRules) {
        rules.push(rule.cssText.replace(/url\((['"]?)([^'")]+)\1\)/g, (_, q, u) => `url("${new URL(u, base).href}")`));
      }
    }
    const copy = document.documentElement.cloneNode(true);
    copy.querySelectorAll('script, link, style').forEach((e) => e.remove());
    const live = [...document.images];
    [...copy.querySelectorAll('img')].forEach((img, i) => {
      img.removeAttribute('srcset');
      img.src = placeholder(live[i]?.naturalWidth ?? 1, live[i]?.naturalHeight ?? 1);
    });
    const style = document.createElement('style');
    style.textContent = rules.join('\n');
    copy.querySelector('head').append(style);
    return `<!doctype html>\n${copy.outerHTML}`;
  });
  // The page's own files (fonts, pictures in the style rules) go in as data.
  const types = { woff2: 'font/woff2', png: 'image/png', jpg: 'image/jpeg', svg: 'image/svg+xml' };
  return html.replace(/app:\/\/localhost\/assets\/([\w.-]+)/g, (whole, name) => {
    const file = join(PAGE_ASSETS, name);
    const type = types[name.split('.').pop()];
    return type && existsSync(file) ? `data:${type};base64,${readFileSync(file).toString('base64')}` : whole;
  });
}

function startBareWindow(home, page, acceleration) {
  const file = join(home, 'record.html');
  writeFileSync(file, page);
  const env = { ...process.env, KESTRUNE_ACCELERATION: acceleration };
  const child = spawn(BARE, ['1200', '800', file], { env, stdio: 'ignore', detached: true });
  return {
    pid: child.pid,
    stop: async () => {
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* ended */ }
      await sleep(500);
    },
  };
}

function roundTrips(browser, cmd, args, count) {
  return browser.executeAsync((c, a, n, done) => {
    const ipc = window.webkit.messageHandlers.ipc;
    const times = [];
    let bytes = 0;
    const start = performance.now();
    (async () => {
      for (let i = 0; i < n; i++) {
        const t = performance.now();
        const text = await ipc.postMessage({ cmd: c, args: a });
        JSON.parse(text);
        times.push(performance.now() - t);
        bytes = text.length;
      }
      done({ times, bytes, total: performance.now() - start });
    })().catch((e) => done({ error: String(e && e.message) }));
  }, cmd, args, count);
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function withClientRunning(work) {
  const home = mkdtempSync(join(tmpdir(), 'kestrune-bench-'));
  const ca = join(home, 'root-ca.pem');
  const stopClient = await startClient(ca);
  const program = await startProgram(home, ca);
  const { browser, pid } = program;
  const r = {};
  let bare;
  try {
    const exec = startMs(pid);
    const done = await recordComplete(browser);
    const fcp = await browser.execute(() => {
      const e = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint') ??
        performance.getEntriesByType('paint')[0];
      return e ? performance.timeOrigin + e.startTime : null;
    });
    r.firstPaint = fcp === null ? NaN : fcp - exec;
    r.recordFromExec = done - exec;
    // The bare window runs beside the program and is measured at the same moment: how much of
    // a shared library a process's PSS holds depends on who else maps it at that time.
    const acceleration = opts.acceleration || program.acceleration();
    if (!acceleration) throw new Error('the program did not say which compositing it chose');
    bare = startBareWindow(home, await recordSnapshot(browser), acceleration);
    // The page's clock ticks in whole milliseconds: a call's own time reads as 0 or 1, so the
    // figure is the whole batch over its count. Batches of the bare reply handler take turns
    // with the program's, so a busy moment of the machine falls on both alike.
    const replies = await startReplyHandler();
    const [configs, bares] = [[], []];
    try {
      for (let round = 0; round < 5; round++) {
        const config = await roundTrips(browser, 'get_config', { key: 'theme' }, 1000);
        configs.push(config.total / config.times.length);
        const bare = await roundTrips(replies.browser, 'get_config', { key: 'theme' }, 1000);
        bares.push(bare.total / bare.times.length);
      }
    } finally {
      await replies.stop();
    }
    r.getConfig = median(configs);
    r.bareReply = median(bares);
    r.replyRatio = median(configs.map((c, i) => c / bares[i]));
    let best = null;
    for (const end of [9, 19, 49]) {
      const one = await roundTrips(browser, 'get_match_history_by_name', { name: ME, begIndex: 0, endIndex: end }, 1);
      if (one.error) continue;
      if (!best || Math.abs(one.bytes - 100e3) < Math.abs(best.bytes - 100e3)) best = { end, bytes: one.bytes };
    }
    const history = await roundTrips(browser, 'get_match_history_by_name', { name: ME, begIndex: 0, endIndex: best.end }, 100);
    r.history = median(history.times);
    r.historyMean = history.total / history.times.length;
    r.historyKiB = history.bytes / 1024;
    await sleep(2000);
    const pids = tree(pid);
    const t0 = cpuTicks(pids);
    await sleep(opts.idle * 1000);
    r.idleCpu = ((cpuTicks(tree(pid)) - t0) / CLK_TCK / opts.idle) * 100;
    r.pss = pssMiB(tree(pid));
    r.barePss = pssMiB(tree(bare.pid));
    await work?.(r);
  } finally {
    await bare?.stop();
    await program.stop();
    await stopClient();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  return r;
}

async function clientArrives() {
  const home = mkdtempSync(join(tmpdir(), 'kestrune-bench-'));
  const ca = join(home, 'root-ca.pem');
  const program = await startProgram(home, ca);
  let stopClient;
  try {
    await program.browser.waitUntil(async () => (await program.browser.execute(() =>
      document.querySelector('.loading-text')?.textContent)) === '等待连接客户端...', { timeout: 60000 });
    await sleep(3000);  // the monitor has polled without a client
    const t0 = Date.now();
    stopClient = await startClient(ca);
    return (await recordComplete(program.browser)) - t0;
  } finally {
    await program.stop();
    await stopClient?.();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// ---- the waiting views: no client, the loading view, minimised, and the automation ----

// The bare window with a reply handler that answers at once, driven like the program: the
// floor of a command's round trip through the web view.
async function startReplyHandler() {
  const port = await freePort();
  const env = { ...process.env, KESTRUNE_ACCELERATION: opts.acceleration || 'off' };
  const driver = spawn(DRIVER, [`--port=${port}`], { env, stdio: 'ignore', detached: true });
  for (let i = 0; i < 200; i++) {
    try { if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break; } catch { /* not yet */ }
    await sleep(50);
  }
  const browser = await remote({ hostname: '127.0.0.1', port, logLevel: 'silent', connectionRetryCount: 0,
    capabilities: { 'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary: BARE, args: ['--reply-handler', '--automation'] } } });
  await roundTrips(browser, 'get_config', { key: 'theme' }, 50);  // warm
  const stop = async () => {
    try { await browser.deleteSession(); } catch { /* ended */ }
    try { process.kill(-driver.pid, 'SIGTERM'); } catch { /* ended */ }
    await sleep(300);
    try { process.kill(-driver.pid, 'SIGKILL'); } catch { /* ended */ }
  };
  return { browser, stop };
}

const SWITCHES = ['startMatchSwitch', 'acceptMatchSwitch', 'banChampionSwitch', 'pickChampionSwitch'];

// CPU of the processes' trees over the same stretch, % of one core each.
async function cpuOver(seconds, roots) {
  const start = roots.map((p) => cpuTicks(tree(p)));
  await sleep(seconds * 1000);
  return roots.map((p, i) => ((cpuTicks(tree(p)) - start[i]) / CLK_TCK / seconds) * 100);
}
const ownCpu = (pid) => { try { const s = stat(pid); return Number(s[11]) + Number(s[12]); } catch { return 0; } };

// The window of the program: Xvfb has no window manager, so "minimised" is what one does to
// a window it minimises: it unmaps it, which GTK reads as iconified.
function programWindow() {
  const out = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'kestrune-app'], { encoding: 'utf8' });
  return out.trim().split('\n')[0];
}

// The program waiting for a client that never comes, beside the bare window showing a
// script-free copy of the same view with its icons turning, and still.
async function waitingViews(automation) {
  const home = mkdtempSync(join(tmpdir(), 'kestrune-bench-'));
  if (automation) {
    writeFileSync(join(home, 'config.yaml'), SWITCHES.map((k) => `settings.auto.${k}:\n  value: true\n`).join(''));
  }
  const program = await startProgram(home, join(home, 'no-client-ca.pem'));
  const { browser, pid } = program;
  const r = {};
  const bares = [];
  try {
    await browser.waitUntil(async () => (await browser.execute(() =>
      document.querySelector('.loading-text')?.textContent)) === '等待连接客户端...', { timeout: 60000 });
    const acceleration = opts.acceleration || program.acceleration();
    const view = await recordSnapshot(browser);
    const still = view.replace('</head>', '<style>*{animation:none!important}</style></head>');
    for (const d of ['turning', 'still']) mkdirSync(join(home, d));
    const turning = startBareWindow(join(home, 'turning'), view, acceleration);
    const resting = startBareWindow(join(home, 'still'), still, acceleration);
    bares.push(turning, resting);
    await sleep(3000);
    const log = join(home, 'program.log');
    const errorsBefore = (readFileSync(log, 'utf8').match(/Get phase error/g) ?? []).length;
    const own0 = ownCpu(pid);
    [r.waiting, r.bareTurning, r.bareStill] = await cpuOver(opts.idle, [pid, turning.pid, resting.pid]);
    r.own = ((ownCpu(pid) - own0) / CLK_TCK / opts.idle) * 100;
    r.phaseErrorsPerSecond = ((readFileSync(log, 'utf8').match(/Get phase error/g) ?? []).length - errorsBefore) / opts.idle;
    if (!automation) {
      execFileSync('xdotool', ['windowunmap', programWindow()]);
      await sleep(2000);
      [r.minimised, r.bareStillBesideMinimised] = await cpuOver(opts.idle, [pid, resting.pid]);
    }
  } finally {
    for (const b of bares) await b.stop();
    await program.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  return r;
}

function addWaitingRows(w, auto) {
  add(`waiting view, no client, all processes, ${opts.idle} s, % of one core`, w.waiting);
  add("  waiting view, the program's process alone, %", w.own);
  add('  bare window, same view, icons turning, %', w.bareTurning);
  add('  bare window, same view, still, %', w.bareStill);
  add('waiting view minimised, all processes, % of one core', w.minimised);
  add('  bare window, same view, still, beside it, %', w.bareStillBesideMinimised);
  add('no client, four automation switches on, all processes, %', auto.waiting);
  add("  automation on, the program's process alone, %", auto.own);
  add('  automation on, beyond the waiting view alone, %', auto.own - w.own);
  add('  bare window, icons turning, beside it, %', auto.bareTurning);
  add('  bare window, still, beside it, %', auto.bareStill);
  add('  automation on, "Get phase error" lines a second', auto.phaseErrorsPerSecond);
}

// ---- memory by view ----
// The program's PSS over a bare window showing a script-free copy of the same view, both
// measured at the same moment: at the waiting view (no client yet), at the record view once
// the client is there, and at the record view again after a visit of every other view.
const ROUND = ['/Gaming', '/Settings/General', '/Settings/Automation', '/Settings/Tags', '/Settings/About'];

async function overBare(home, program, acceleration) {
  const bare = startBareWindow(home, await recordSnapshot(program.browser), acceleration);
  try {
    await sleep(opts.settle * 1000);
    return pssMiB(tree(program.pid)) - pssMiB(tree(bare.pid));
  } finally {
    await bare.stop();
  }
}

async function viewMemory() {
  const home = mkdtempSync(join(tmpdir(), 'kestrune-bench-'));
  const ca = join(home, 'root-ca.pem');
  const program = await startProgram(home, ca);
  const { browser } = program;
  let stopClient;
  const r = {};
  try {
    await browser.waitUntil(async () => (await browser.execute(() =>
      document.querySelector('.loading-text')?.textContent)) === '等待连接客户端...', { timeout: 60000 });
    const acceleration = opts.acceleration || program.acceleration();
    if (!acceleration) throw new Error('the program did not say which compositing it chose');
    r.waiting = await overBare(home, program, acceleration);
    stopClient = await startClient(ca);
    await recordComplete(browser);
    r.record = await overBare(home, program, acceleration);
    const record = await browser.execute(() => location.hash);
    for (const view of ROUND) {
      await browser.execute((v) => { location.hash = v; }, `#${view}`);
      await browser.waitUntil(async () => (await browser.execute(() => decodeURIComponent(location.hash))) === `#${view}`,
        { timeout: 10000 });
      await sleep(1500);
    }
    await browser.execute((v) => { location.hash = v; }, record);
    await recordComplete(browser);
    r.round = await overBare(home, program, acceleration);
  } finally {
    await program.stop();
    await stopClient?.();
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  return r;
}


const rows = {};
const add = (key, v) => (rows[key] ??= []).push(v);
for (let run = 1; run <= opts.runs; run++) {
  const a = await withClientRunning();
  const appears = await clientArrives();
  add('exec → first paint (loading view), ms', a.firstPaint);
  add('exec → record complete, client running, ms', a.recordFromExec);
  add('client appears → record complete, ms', appears);
  add('get_config round trip (mean of 1000 calls, median of 5), ms', a.getConfig);
  add('  bare reply handler, same run (likewise), ms', a.bareReply);
  add('  get_config ÷ bare reply handler, batch by batch', a.replyRatio);
  add(`match history round trip (${a.historyKiB.toFixed(0)} KiB, median of 100), ms`, a.history);
  add(`match history round trip (${a.historyKiB.toFixed(0)} KiB, mean of 100), ms`, a.historyMean);
  add(`idle CPU, all processes, ${opts.idle} s, % of one core`, a.idleCpu);
  add('PSS, program and its web processes, MiB', a.pss);
  add('PSS, bare WebKitGTK window, same page, MiB', a.barePss);
  add('PSS difference, MiB', a.pss - a.barePss);
  addWaitingRows(await waitingViews(false), await waitingViews(true));
  const m = await viewMemory();
  add('PSS over the bare window, waiting view, MiB', m.waiting);
  add('PSS over the bare window, record view, MiB', m.record);
  add('PSS over the bare window, record after every view, MiB', m.round);
  add('PSS added by a round of every view, MiB', m.round - m.record);
  console.error(`run ${run}/${opts.runs} done`);
}

const f = (x) => (Number.isFinite(x) ? (Math.abs(x) < 10 ? x.toFixed(2) : x.toFixed(0)) : 'n/a');
console.log(`page benchmark: ${opts.runs} runs, acceleration ${opts.acceleration || 'chosen by the program'}`);
console.log(`${'figure'.padEnd(62)} ${'min'.padStart(8)} ${'median'.padStart(8)} ${'max'.padStart(8)}`);
for (const [key, xs] of Object.entries(rows)) {
  const s = [...xs].sort((p, q) => p - q);
  console.log(`${key.padEnd(62)} ${f(s[0]).padStart(8)} ${f(median(s)).padStart(8)} ${f(s[s.length - 1]).padStart(8)}`);
}
process.exit(0);
