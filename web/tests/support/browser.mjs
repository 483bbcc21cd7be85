// Debian's chromium, headless, driven by puppeteer-core, and a static server
// on 127.0.0.1 that serves the module and a test page and logs every request.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { mustExist, webBuild } from './tool.mjs';

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args,
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page gives the tests a file chooser (for disk-backed Files) and the
// module's exports as window.wmd.
const testPage = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<input type="file" id="files" multiple>
<script type="module">
import * as wmd from './wmdsplit.mjs';
window.wmd = wmd;
window.base64 = async (blob) => {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};
document.title = 'ready';
</script>`;

export async function startServer() {
  const served = new Map([
    ['/', { type: 'text/html', body: testPage }],
    ['/wmdsplit.mjs', { type: 'text/javascript', body: fs.readFileSync(mustExist('the module', path.join(webBuild, 'wmdsplit.mjs'))) }],
  ]);
  const log = [];
  const server = http.createServer((req, res) => {
    log.push(req.url);
    const file = served.get(req.url);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': file.type }).end(file.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
