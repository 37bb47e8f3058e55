// The shell end to end: the real program with the test page, driven through WebKitWebDriver.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { outDir, startSession } from './harness.mjs';

let session;
let browser;

before(async () => {
  session = await startSession({ env: { KESTRUNE_LOG: 'info,kestrune_app_lib::shell=debug' } });
  browser = session.browser;
  await browser.waitUntil(async () => (await browser.execute(() => document.readyState)) === 'complete' &&
    (await browser.execute(() => Boolean(window.testPage))));
});
after(async () => {
  await session?.stop();
});

// Calls the bridge from the page: {ok, value} or {ok: false, message: <the Error's message>}.
// (A result object with an "error" member would read as a WebDriver error to the client.)
function invoke(cmd, args) {
  return browser.executeAsync((c, a, done) => {
    window.testPage.invoke(c, a).then(
      (value) => done({ ok: true, value }),
      (e) => done({ ok: false, message: e instanceof Error ? e.message : `not an Error: ${String(e)}` }));
  }, cmd, args ?? {});
}

// Loads an image in the page: 'load' with its width, or 'error'.
function loadImage(src) {
  return browser.executeAsync((s, done) => {
    const img = new Image();
    img.onload = () => done({ result: 'load', width: img.naturalWidth });
    img.onerror = () => done({ result: 'error' });
    img.src = s;
  }, src);
}

describe('the window', () => {
  test('opens as "main", undecorated, 1200 by 800, centred on the screen', async () => {
    const rect = await browser.getWindowRect();
    assert.equal(rect.width, 1200);
    assert.equal(rect.height, 800);
    const inner = await browser.execute(() => [window.innerWidth, window.innerHeight, screen.width, screen.height]);
    // No title bar or border: the page fills the whole window.
    assert.deepEqual(inner.slice(0, 2), [1200, 800]);
    assert.equal(rect.x, Math.round((inner[2] - 1200) / 2));
    assert.equal(rect.y, Math.round((inner[3] - 800) / 2));
    assert.equal(await browser.getTitle(), 'kestrune-app test page');
  });

  test('shows the page from the page scheme with the shell globals', async () => {
    assert.equal(await browser.getUrl(), 'app://localhost/index.html');
    assert.equal(await browser.execute(() => window.__KESTRUNE__.assetBaseUrl), 'asset://localhost');
    const logo = await browser.execute(() => document.getElementById('logo').naturalWidth);
    assert.equal(logo, 64);
    await browser.saveScreenshot(join(outDir(), 'window.png'));
  });

  test('a click on a page button runs a shell operation and shows its answer', async () => {
    await (await browser.$('#version')).click();
    const result = await browser.$('#result');
    await result.waitUntil(async function () { return (await this.getText()) !== ''; });
    assert.equal(await result.getText(), 'version 1.6.6');
  });
});

describe('the bridge', () => {
  test('shell operations resolve with their JSON values', async () => {
    assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
    assert.deepEqual(await invoke('plugin:app|name'), { ok: true, value: 'kestrune-app' });
  });

  test('rejections carry the exact texts', async () => {
    const cases = [
      ['Get_config', { key: 'a' }, 'Command Get_config not found'],
      ['get_config ', { key: 'a' }, 'Command get_config  not found'],
      ['plugin:window|set_title', { title: 'x' }, 'plugin:window|set_title not allowed'],
      ['plugin:opener|open_path', { path: '/' }, 'plugin:opener|open_path not allowed'],
      ['plugin:opener|open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
      ['plugin:opener|open_url', { url: 5 },
        'invalid args `url` for command `plugin:opener|open_url`: invalid type: integer `5`, expected a string'],
      ['plugin:process|exit', {},
        'invalid args `code` for command `plugin:process|exit`: command plugin:process|exit missing required key code'],
      ['plugin:updater|download_and_install', { rid: 999 }, 'the update is no longer known; check again'],
      ['plugin:http|fetch', {}, 'HTTP from the page is not offered'],
    ];
    for (const [cmd, args, error] of cases) {
      assert.deepEqual(await invoke(cmd, args), { ok: false, message: error }, cmd);
    }
  });

  test('a lone surrogate in an argument is that command\'s argument error', async () => {
    const logFrom = session.log().length;
    // Built in the page: a JavaScript text may hold what no Unicode text can.
    const answers = await browser.executeAsync((done) => {
      const lone = String.fromCharCode(0xd800);
      Promise.all([
        window.testPage.invoke('get_config', { key: lone }),
        window.testPage.invoke('put_config', { key: 'k', value: { nested: [lone] } }),
      ].map((call) => call.then(() => 'resolved', (e) => e.message))).then(done);
    });
    const reason = 'the text holds a lone UTF-16 surrogate, which is not valid Unicode';
    assert.deepEqual(answers, [
      `invalid args \`key\` for command \`get_config\`: ${reason}`,
      `invalid args \`value\` for command \`put_config\`: ${reason}`,
    ]);
    // Logged as the page's malformed message, not as one from outside the page.
    const log = session.log().slice(logFrom);
    assert.equal(log.match(/Refused a malformed bridge message from the page/g)?.length, 2, log);
    assert.doesNotMatch(log, /from outside the page's top frame/);
    // The bridge still answers afterwards.
    assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
  });

  test('a right click opens no menu outside a text field', async () => {
    const logFrom = session.log().length;
    // A real button press through the X server: the driver's own pointer events never reach
    // the window's menu handling.
    const rect = await browser.getWindowRect();
    const at = await browser.execute(() => {
      const r = document.getElementById('title').getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
    });
    execFileSync('xdotool', ['mousemove', String(rect.x + at[0]), String(rect.y + at[1]), 'click', '3']);
    await browser.waitUntil(() => session.log().slice(logFrom).includes('No context menu outside a text field'),
      { timeout: 5000, timeoutMsg: 'the context-menu request never reached the shell' });
  });

  test('many calls at once all answer', async () => {
    const answers = await browser.executeAsync((done) => {
      const calls = [];
      for (let i = 0; i < 50; i++) calls.push(window.testPage.invoke(i % 2 ? 'plugin:app|version' : 'nope').catch((e) => e.message));
      Promise.all(calls).then(done);
    });
    assert.equal(answers.length, 50);
    assert.equal(answers.filter((a) => a === '1.6.6').length, 25);
    assert.equal(answers.filter((a) => a === 'Command nope not found').length, 25);
  });

  test('an event emitted on a worker thread reaches the page dispatch', async () => {
    const image = await loadImage('asset://localhost/emit/5');
    assert.equal(image.result, 'load');
    await browser.waitUntil(async () => (await browser.execute(() => window.testPage.events.length)) > 0);
    const events = await browser.execute(() => window.testPage.events);
    assert.deepEqual(events[events.length - 1], { name: 'test-event', payload: { id: 5, text: '事件' } });
  });
});

describe('the asset scheme', () => {
  // The page cannot read a cross-origin status without CORS headers, which the scheme does
  // not send; the exact statuses and headers are the unit tests' (tests/asset).
  test('an image loads; a bad id and an unknown image fail', async () => {
    assert.deepEqual(await loadImage('asset://localhost/champion/1'), { result: 'load', width: 64 });
    assert.deepEqual(await loadImage('asset://localhost/champion/abc'), { result: 'error' });
    assert.deepEqual(await loadImage('asset://localhost/item/1'), { result: 'error' });
    assert.deepEqual(await loadImage('asset://localhost/champion'), { result: 'error' });
  });

  test('a slow image does not hold up the page or its commands', async () => {
    const order = await browser.executeAsync((done) => {
      const seen = [];
      const img = new Image();
      img.onerror = () => { seen.push('image'); if (seen.length === 2) done(seen); };
      img.src = 'asset://localhost/slow/2500';
      window.testPage.invoke('plugin:app|version').then(() => { seen.push('command'); if (seen.length === 2) done(seen); });
    });
    assert.deepEqual(order, ['command', 'image']);
  });
});

describe('the page origin', () => {
  test('another frame cannot reach the bridge', async () => {
    const outcomes = await browser.executeAsync((done) => {
      const probe = "<script>try{window.webkit.messageHandlers.ipc.postMessage({cmd:'plugin:app|version'})" +
        ".then(function(v){parent.postMessage('resolved '+v,'*')},function(e){parent.postMessage('rejected '+e.message,'*')})}" +
        "catch(e){parent.postMessage('threw '+e.name,'*')}<\/script>";
      // A frame that guesses the bridge's envelope, with a token of the wrong type and a made-up one.
      const forged = probe.replace("{cmd:'plugin:app|version'}", "{token:5,message:{cmd:'plugin:app|version'}}");
      const guessed = probe.replace("{cmd:'plugin:app|version'}", "{token:'0',message:{cmd:'plugin:app|version'}}");
      const frames = [
        (f) => { f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = probe; },
        (f) => { f.src = 'data:text/html,' + encodeURIComponent(probe); },
        (f) => { f.srcdoc = probe; },
        (f) => { f.srcdoc = forged; },
        (f) => { f.srcdoc = guessed; },
      ];
      const results = [];
      window.addEventListener('message', (e) => {
        results.push(e.data);
        if (results.length === frames.length) done(results);
      });
      for (const setup of frames) {
        const f = document.createElement('iframe');
        setup(f);
        document.body.appendChild(f);
      }
      setTimeout(() => done(results), 5000);
    });
    // Under the page's content-security policy these frames run no inline script at all;
    // whatever does run must not reach the bridge.
    assert.ok(outcomes.length <= 5);
    for (const o of outcomes) assert.ok(!o.startsWith('resolved'), o);
    // The program is still there and answers its own page.
    assert.deepEqual(await invoke('plugin:app|version'), { ok: true, value: '1.6.6' });
  });

  test('the main frame does not navigate away from the page', async () => {
    await browser.execute(() => { window.location.href = 'https://example.org/'; });
    await browser.pause(500);
    assert.equal(await browser.getUrl(), 'app://localhost/index.html');
    assert.equal(await browser.execute(() => Boolean(window.testPage)), true);
  });

  test('page paths fall back to the page and serve their content types', async () => {
    const answers = await browser.executeAsync((done) => {
      Promise.all(['/assets/app.js', '/assets/app.css', '/about', '/nested/', '/no/such/file'].map((p) =>
        fetch(p).then(async (r) => [p, r.status, r.headers.get('Content-Type'), (await r.text()).slice(0, 40)]))).then(done);
    });
    assert.deepEqual(answers.map((a) => a.slice(0, 3)), [
      ['/assets/app.js', 200, 'text/javascript'],
      ['/assets/app.css', 200, 'text/css'],
      ['/about', 200, 'text/html'],
      ['/nested/', 200, 'text/html'],
      ['/no/such/file', 200, 'text/html'],
    ]);
    assert.match(answers[2][3], /about/);
    assert.match(answers[3][3], /nested/);
    assert.match(answers[4][3], /<!doctype html>/);
  });
});

describe('the opener', () => {
  const waitForOpened = (count) => browser.waitUntil(() => session.openedUrls().length >= count, { timeout: 10000 });

  test('opens allowed addresses with the system handler', async () => {
    for (const url of ['https://example.org/a', 'mailto:someone@example.org', 'tel:+123']) {
      assert.deepEqual(await invoke('plugin:opener|open_url', { url }), { ok: true, value: null }, url);
    }
    await waitForOpened(3);
    assert.deepEqual(session.openedUrls().slice(0, 3), ['https://example.org/a', 'mailto:someone@example.org', 'tel:+123']);
  });

  test('links that leave the page open outside it and the page stays', async () => {
    const before = session.openedUrls().length;
    await (await browser.$('#outside-blank')).click();
    await waitForOpened(before + 1);
    await (await browser.$('#outside')).click();
    await waitForOpened(before + 2);
    assert.deepEqual(session.openedUrls().slice(before), ['https://example.org/blank', 'https://example.org/same']);
    assert.equal(await browser.getUrl(), 'app://localhost/index.html');
    assert.equal((await browser.getWindowHandles()).length, 1);
  });
});

describe('the title bar', () => {
  // WebDriver's pointer actions reach the page without passing through GTK, so the drag
  // itself (which needs GTK's button press) is seen only by hand; its refusal is checked here.
  test('without a pressed button there is nothing to drag', async () => {
    assert.deepEqual(await invoke('plugin:window|start_dragging'),
      { ok: false, message: 'start_dragging needs a pressed mouse button' });
  });

  // A real press through the X server on the window's edge. Without a window manager (as under
  // Xvfb) GTK carries out the resize itself, from the same call that hands it to one.
  test('the window resizes from its edges and corners, not below its minimum size', async () => {
    const xdo = (...args) => execFileSync('xdotool', args.map(String));
    const drag = (from, to) => {
      xdo('mousemove', from[0], from[1], 'mousedown', 1);
      xdo('mousemove', to[0], to[1]);
      xdo('mouseup', 1);
    };
    await browser.execute(() => {
      window.testPage.presses = 0;
      document.addEventListener('mousedown', () => { window.testPage.presses++; }, true);
    });
    const sized = (w, h) => browser.waitUntil(async () => {
      const r = await browser.getWindowRect();
      return r.width === w && r.height === h;
    }, { timeout: 5000, timeoutMsg: `the window never became ${w} by ${h}` });
    const start = await browser.getWindowRect();
    // The right edge's band, halfway down: 100 px wider.
    const y = start.y + Math.round(start.height / 2);
    drag([start.x + start.width - 2, y], [start.x + start.width + 98, y]);
    await sized(start.width + 100, start.height);
    // The lower right corner, pulled far inside: both sides stop at the minimum size.
    let r = await browser.getWindowRect();
    drag([r.x + r.width - 1, r.y + r.height - 1], [r.x + 200, r.y + 100]);
    await sized(1000, 640);
    // The top edge at its middle: 60 px higher, the window's top moving up with the pointer.
    r = await browser.getWindowRect();
    drag([r.x + 500, r.y + 1], [r.x + 500, r.y - 59]);
    await sized(1000, 700);
    assert.equal((await browser.getWindowRect()).y, r.y - 60);
    // The page saw none of these presses; one a few pixels further in is the page's own.
    assert.equal(await browser.execute(() => window.testPage.presses), 0);
    r = await browser.getWindowRect();
    xdo('mousemove', r.x + r.width - 12, r.y + 300, 'click', 1);
    await browser.waitUntil(async () => (await browser.execute(() => window.testPage.presses)) === 1,
      { timeout: 5000, timeoutMsg: 'a press inside the edges never reached the page' });
    assert.deepEqual(await browser.getWindowRect(), r);
  });

  // Without a window manager nothing maximizes the window, so only the request is seen here.
  test('a double click on the title bar asks to toggle maximized', async () => {
    const logFrom = session.log().length;
    const rect = await browser.getWindowRect();
    const at = await browser.execute(() => {
      const r = document.getElementById('title').getBoundingClientRect();
      return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
    });
    execFileSync('xdotool', ['mousemove', String(rect.x + at[0]), String(rect.y + at[1]), 'click', '--repeat', '2',
      '--delay', '80', '1']);
    await browser.waitUntil(() => session.log().slice(logFrom).includes('Maximizing the window'),
      { timeout: 5000, timeoutMsg: 'the double click never asked the shell to maximize' });
  });

  // Last: the program ends with its window.
  test('the close button ends the program', async () => {
    const close = await browser.$('#close');
    // The click's own answer may be lost with the window.
    await close.click().catch(() => {});
    await browser.waitUntil(async () => {
      try {
        await browser.getUrl();
        return false;
      } catch {
        return true;
      }
    }, { timeout: 10000 });
  });
});
