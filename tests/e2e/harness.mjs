// Starts the real program under WebKitWebDriver and opens a WebDriver session on it.
// Each session gets its own port, data folders and screenshot folder, so tests run in parallel.

import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { remote } from 'webdriverio';

// A variable that ctest sets for the end-to-end tests.
export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the end-to-end tests through ctest -L e2e)`);
  return value;
}

// A port on 127.0.0.1 that nothing listens on right now.
export function freePort() {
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

// Stops the driver and waits for it to end; then ends what is left of its process group
// (the program and its web processes), so nothing writes into the session's folders after.
async function ended(driver) {
  if (driver.exitCode === null && driver.signalCode === null) {
    await new Promise((resolve) => {
      driver.once('exit', resolve);
      driver.kill('SIGTERM');
    });
  }
  const group = -driver.pid;
  const alive = () => {
    try {
      process.kill(group, 0);
      return true;
    } catch {
      return false;
    }
  };
  if (!alive()) return;
  process.kill(group, 'SIGTERM');
  for (let i = 0; i < 50 && alive(); i++) await new Promise((r) => setTimeout(r, 100));
  if (alive()) process.kill(group, 'SIGKILL');
}

// The program's web processes can still be writing their caches for a moment after the
// driver has ended, so the removal retries.
function removeHome(home) {
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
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

// `app`: the program to start (by default the one ctest names); `args`: its arguments;
// `timeout`: how long the client waits for the session.
// The last part of what the program wrote to its standard error (its log), kept so a test can
// look for a line; everything still goes to the test's own standard error.
const kMaxLogChars = 1 << 20;

export async function startSession({
  app = required('KESTRUNE_E2E_APP'), args = ['--automation'], timeout = 120000, env: extraEnv = {},
} = {}) {
  const driverBinary = process.env.KESTRUNE_E2E_WEBDRIVER || 'WebKitWebDriver';
  const home = mkdtempSync(join(tmpdir(), 'kestrune-e2e-'));
  const port = await freePort();
  // Compositing stays on (the program would turn it off on this software-rendered display):
  // without it the driver's screenshots never return once the page has changed.
  const env = {
    ...process.env,
    KESTRUNE_ACCELERATION: 'on',
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    ...extraEnv,
  };
  for (const d of ['data', 'cache', 'config']) mkdirSync(join(home, d));
  const openedUrls = installUrlHandler(home);
  // A process group of its own, so that stopping the session ends everything it started.
  const driver = spawn(driverBinary, [`--port=${port}`],
    { env, cwd: home, stdio: ['ignore', 'inherit', 'pipe'], detached: true });
  let log = '';
  driver.stderr.on('data', (chunk) => {
    process.stderr.write(chunk);
    log = (log + chunk.toString()).slice(-kMaxLogChars);
  });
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
    // `home` is the program's working folder, where it keeps "config.yaml".
    return { browser, stop, openedUrls, driverPid: driver.pid, home, log: () => log };
  } catch (e) {
    await ended(driver);
    removeHome(home);
    throw e;
  }
}
