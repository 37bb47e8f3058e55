// The window under a real window manager (openbox) on a display of its own: the resize edges
// and the title bar's double click go through the manager, and a maximized window has no
// edges. Under the bare Xvfb of the other tests nothing maximizes a window at all.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { required, startSession } from './harness.mjs';

let xvfb;
let wm;
let display;
let session;
let browser;

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const xdo = (...args) => execFileSync('xdotool', args.map(String), { env: { ...process.env, DISPLAY: display } });

// Xvfb picks a free display and writes its number to the given descriptor.
function startDisplay() {
  return new Promise((resolve, reject) => {
    xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
    xvfb.once('error', reject);
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
  });
}

async function startWindowManager() {
  wm = spawn(required('KESTRUNE_E2E_WINDOW_MANAGER'), ['--sm-disable'],
    { env: { ...process.env, DISPLAY: display }, stdio: 'inherit' });
  // The manager has taken the screen once it names itself on the root window.
  for (let i = 0; i < 100; i++) {
    try {
      const out = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'],
        { env: { ...process.env, DISPLAY: display } }).toString();
      if (out.includes('window id')) return;
    } catch {
      // not yet
    }
    await pause(100);
  }
  throw new Error('the window manager did not start');
}

before(async () => {
  display = await startDisplay();
  await startWindowManager();
  session = await startSession({ env: { DISPLAY: display } });
  browser = session.browser;
  await browser.waitUntil(async () => Boolean(await browser.execute(() => window.testPage)), { timeout: 20000 });
  await browser.execute(() => {
    window.testPage.presses = 0;
    document.addEventListener('mousedown', () => { window.testPage.presses++; }, true);
  });
});
after(async () => {
  await session?.stop();
  wm?.kill();
  xvfb?.kill();
});

const rect = () => browser.getWindowRect();
const presses = () => browser.execute(() => window.testPage.presses);
const until = (check, what) => browser.waitUntil(check, { timeout: 5000, timeoutMsg: what });

function drag(from, to) {
  xdo('mousemove', from[0], from[1], 'mousedown', 1);
  xdo('mousemove', Math.round((from[0] + to[0]) / 2), Math.round((from[1] + to[1]) / 2));
  xdo('mousemove', to[0], to[1]);
  xdo('mouseup', 1);
}

async function doubleClickTitle() {
  const r = await rect();
  const at = await browser.execute(() => {
    const b = document.getElementById('title').getBoundingClientRect();
    return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)];
  });
  xdo('mousemove', r.x + at[0], r.y + at[1], 'click', '--repeat', 2, '--delay', 80, 1);
}

describe('the window under a window manager', () => {
  test('resizes from its right edge', async () => {
    const start = await rect();
    const y = start.y + 400;
    drag([start.x + start.width - 2, y], [start.x + start.width + 98, y]);
    await until(async () => (await rect()).width === start.width + 100, 'the edge never resized the window');
    assert.equal((await rect()).height, start.height);
    assert.equal(await presses(), 0);
  });

  test('a double click on the title bar maximizes it, and a maximized window has no edges', async () => {
    const restored = await rect();
    await doubleClickTitle();
    await until(async () => (await rect()).width === 1600, 'the double click never maximized the window');
    const maximized = await rect();
    assert.deepEqual([maximized.width, maximized.height], [1600, 1000]);
    // The right edge's band is gone: the press is the page's, and the window keeps its size.
    const before = await presses();
    drag([maximized.x + maximized.width - 2, 400], [maximized.x + maximized.width - 300, 400]);
    await until(async () => (await presses()) > before, 'the press at the edge never reached the page');
    assert.deepEqual(await rect(), maximized);
    // Another double click restores the size it had.
    await doubleClickTitle();
    await until(async () => (await rect()).width === restored.width, 'the double click never restored the window');
    assert.deepEqual(await rect(), restored);
  });
});
