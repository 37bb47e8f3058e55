// Starts the real program under WebKitWebDriver and opens a WebDriver session on it.
// Each session gets its own port, data folders and screenshot folder, so tests run in parallel.

import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { remote } from 'webdriverio';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the end-to-end tests through ctest -L e2e)`);
  return value;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, driver) {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

// The web process may still be writing its shader cache when the driver has ended: the
// removal tries again a few times, and a folder left behind in the temporary folder fails
// no test.
function removeHome(home) {
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch {
    // left for the system's temporary-folder cleaning
  }
}

// The processes the driver started (the program and its helpers), found through the
// children lists of its threads, with the start time that tells a pid's reuse apart.
function descendants(pid) {
  const found = [];
  const visit = (p) => {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${p}/task`);
    } catch {
      return;  // gone already
    }
    for (const t of tasks) {
      let children = '';
      try {
        children = readFileSync(`/proc/${p}/task/${t}/children`, 'utf8');
      } catch {
        continue;
      }
      for (const c of children.split(' ').filter(Boolean).map(Number)) {
        const started = startTime(c);
        if (started !== null) found.push({ pid: c, started });
        visit(c);
      }
    }
  };
  visit(pid);
  return found;
}

function startTime(pid) {
  try {
    // State and start time (fields 3 and 22), counted after the command name, which may hold blanks.
    // A zombie has ended: nobody may reap it where the test's runner is the first process.
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const rest = fields.slice(fields.lastIndexOf(')') + 2).split(' ');
    return rest[0] === 'Z' ? null : rest[19];
  } catch {
    return null;
  }
}

const alive = ({ pid, started }) => startTime(pid) === started;

// Stops the driver and waits for it and for the program it started to end. The driver
// usually ends the program with the session; one that outlives it gets SIGTERM, then
// SIGKILL, so that no test leaves a program behind (or an open output pipe for ctest).
async function ended(driver) {
  const started = driver.exitCode === null && driver.signalCode === null ? descendants(driver.pid) : [];
  if (driver.exitCode === null && driver.signalCode === null) {
    await new Promise((resolve) => {
      driver.once('exit', resolve);
      driver.kill('SIGTERM');
    });
  }
  for (const signal of [null, 'SIGTERM', 'SIGKILL']) {
    const left = started.filter(alive);
    if (!left.length) return;
    for (const p of left) {
      if (!signal) continue;
      try {
        process.kill(p.pid, signal);
      } catch {
        // ended meanwhile
      }
    }
    const deadline = Date.now() + (signal ? 5000 : 2000);
    while (Date.now() < deadline && started.some(alive)) await new Promise((r) => setTimeout(r, 50));
  }
}

export const outDir = () => {
  const dir = required('KESTRUNE_E2E_OUT');
  mkdirSync(dir, { recursive: true });
  return dir;
};

// The system's handler for the schemes the opener allows, as GIO finds it through the XDG
// folders: a script that appends each address it is given to a file.
function installUrlHandler(home) {
  const opened = join(home, 'opened.txt');
  writeFileSync(opened, '');
  const script = join(home, 'open-url.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel'];
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  writeFileSync(join(home, 'data', 'applications', 'e2e-opener.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=e2e opener', `Exec=${script} %u`, 'NoDisplay=true',
    `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join('')}`, ''].join('\n'));
  writeFileSync(join(home, 'config', 'mimeapps.list'), ['[Default Applications]',
    ...schemes.map((s) => `x-scheme-handler/${s}=e2e-opener.desktop`), ''].join('\n'));
  return () => readFileSync(opened, 'utf8').split('\n').filter(Boolean);
}

// `args`: the program's arguments; `timeout`: how long the client waits for the session.
export async function startSession({ args = ['--automation'], timeout = 120000 } = {}) {
  const app = required('KESTRUNE_E2E_APP');
  const driverBinary = process.env.KESTRUNE_E2E_WEBDRIVER || 'WebKitWebDriver';
  const home = mkdtempSync(join(tmpdir(), 'kestrune-e2e-'));
  const port = await freePort();
  // Compositing stays on: with WEBKIT_DISABLE_COMPOSITING_MODE the driver's screenshots never return.
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
  };
  for (const d of ['data', 'cache', 'config']) mkdirSync(join(home, d));
  const openedUrls = installUrlHandler(home);
  const driver = spawn(driverBinary, [`--port=${port}`], { env, cwd: home, stdio: ['ignore', 'inherit', 'inherit'] });
  try {
    await waitForDriver(port, driver);
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'warn',
      connectionRetryCount: 0,
      connectionRetryTimeout: timeout,
      capabilities: {
        browserName: 'kestrune-app',
        'webkitgtk:browserOptions': { binary: app, args },
        'wdio:enforceWebDriverClassic': true,
      },
    });
    const stop = async () => {
      try {
        await browser.deleteSession();
      } catch {
        // the program may have ended already (window closed)
      }
      await ended(driver);
      removeHome(home);
    };
    return { browser, stop, openedUrls };
  } catch (e) {
    await ended(driver);
    removeHome(home);
    throw e;
  }
}
