// Automation is off unless the program is started with --automation.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { startSession } from './harness.mjs';

test('without --automation no WebDriver session starts', async () => {
  // With the flag a session starts in well under a second (every other e2e test). Without it
  // the driver refuses the session, or waits for one that never comes.
  await assert.rejects(startSession({ args: [], timeout: 5000 }),
    (e) => /Failed to match capabilities|HEADERS_TIMEOUT|session not created/.test(e.message));
});
