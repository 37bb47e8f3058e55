// The program as scripts/run starts it: the window opens with the embedded page.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { outDir, startSession } from './harness.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.stop();
});

test('the window shows the embedded page from the page scheme', async () => {
  const { browser } = session;
  await browser.waitUntil(async () => (await browser.execute(() => document.readyState)) === 'complete');
  assert.equal(await browser.getUrl(), 'app://localhost/index.html');
  assert.deepEqual(await browser.execute(() => window.__KESTRUNE__ && window.__KESTRUNE__.assetBaseUrl),
    'asset://localhost');
  const rect = await browser.getWindowRect();
  assert.equal(rect.width, 1200);
  assert.equal(rect.height, 800);
  await browser.saveScreenshot(join(outDir(), 'program.png'));
});
