// What every page test file sets up: a browser and a scratch folder, opened
// before its tests and removed after them, and the check each test ends with.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { launchBrowser } from '../support/browser.mjs';
import { scratch } from '../support/page.mjs';

// `needs`: the built files the tests read; their absence fails the file.
// `setUp(suite)` runs once the browser and the folder are there: a file's
// own before() hooks would run beside this one, not after it.
export function pageSuite(prefix, needs, setUp = () => {}) {
  const suite = { browser: null, dir: null };
  let close;
  before(async () => {
    for (const file of needs) {
      assert.ok(fs.existsSync(file), `${file} is missing: build it first (see docs/browser.md)`);
    }
    suite.dir = scratch(prefix);
    ({ browser: suite.browser, close } = await launchBrowser());
    await setUp(suite);
  });
  after(async () => {
    await close?.();
    if (suite.dir) fs.rmSync(suite.dir, { recursive: true, force: true });
  });
  return suite;
}

// Every test ends with no uncaught error and no request made after load but
// the page's own reloads.
export async function finish(session, { reloads = 0 } = {}) {
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(session.errors.map(String), [], 'errors in the page');
  assert.deepEqual(session.requests, [], 'requests after load');
  assert.equal(session.reloads, reloads, 'reloads');
  await session.finish();
}
