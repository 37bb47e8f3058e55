// The simulated game client beside the program: started on a free port with the demo
// documents, its root certificate written where the program reads it, and stopped again.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { freePort, required } from './harness.mjs';

export const fixturesDir = () => required('KESTRUNE_E2E_FIXTURES');

// A document of the demo set, decoded.
export function fixture(relative) {
  return JSON.parse(readFileSync(join(fixturesDir(), relative), 'utf8'));
}

// Points the program at a certificate file that does not exist yet: call before the
// program starts. The program reads it when it first talks to a client, so the client
// may write it later.
export function prepareClientTrust() {
  const work = mkdtempSync(join(tmpdir(), 'kestrune-e2e-client-'));
  const caFile = join(work, 'root-ca.pem');
  process.env.KESTRUNE_LCU_CA_FILE = caFile;
  return { caFile, cleanup: () => rmSync(work, { recursive: true, force: true }) };
}

// Starts the client; resolves once it listens, with its control port and a stop function.
export async function startClient(caFile) {
  const port = await freePort();
  const token = Math.random().toString(36).slice(2) + Math.random().toString(36).slice(2);
  const child = spawn(required('KESTRUNE_E2E_FAKE_CLIENT'), [
    `--remoting-auth-token=${token}`, `--app-port=${port}`,
    `--fixtures=${fixturesDir()}`, `--ca-out=${caFile}`,
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const control = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/ready (\d+) (\d+)/);
      if (m) resolve(Number(m[2]));
    });
    exited.then((code) => reject(new Error(`the simulated client ended with ${code}`)));
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await exited;
  };
  return { control, stop };
}

// The requests the client has seen so far (method, path, query, ...).
export async function clientRequests(client) {
  const r = await fetch(`http://127.0.0.1:${client.control}/requests`);
  return r.json();
}
