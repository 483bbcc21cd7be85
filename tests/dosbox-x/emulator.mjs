// DOSBox-X as npm's emulators package builds it for WebAssembly, run in
// Debian's headless chromium for the end-to-end runs (server.mjs): a static
// server on 127.0.0.1 for the package's files, and tabs that each start one
// DOSBox-X at a time.
//
// The JSPI build, in a worker: node 20 has no JSPI, and the Asyncify builds
// abort at random in the PC-98 machine, so the emulator runs in chromium.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, 'node_modules', 'emulators', 'dist');
const served = ['emulators.js', 'wdosbox-x-jspi.js', 'wdosbox-x-jspi.wasm'];
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

// In the page: window.runDos(conf, dirs, files, keys, until, timeoutMs)
// starts DOSBox-X on the conf text with the directories of the ZIP archive
// dirs and files ({path, data}), all in base64, below its working
// directory, types keys (keys.mjs) once Y/RUNNING.TXT is there, waits
// until the file `until` holds something (the batch writes it last), and
// answers with every file then on the drive, in base64, and every directory.
const page = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<script src="/emulators.js"></script>
<script>
emulators.pathPrefix = '/';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Exact-size arrays: the package hands over each array's whole buffer.
const initial = (conf, dirs, files) => [conf, Uint8Array.fromBase64(dirs),
  ...files.map((f) => ({ path: f.path, contents: Uint8Array.fromBase64(f.data) }))];
function walk(node, prefix, files, dirs) {
  for (const child of node.nodes ?? []) {
    const p = prefix + child.name;
    if (child.nodes === null) files.push({ path: p, size: child.size });
    else if (p !== '.jsdos') {
      dirs.push(p);
      walk(child, p + '/', files, dirs);
    }
  }
}
async function listing(ci) {
  const files = [];
  const dirs = [];
  walk(await ci.fsTree(), '', files, dirs);
  return { files, dirs };
}
window.runDos = async (conf, dirs, files, keys, until, timeoutMs) => {
  const ci = await emulators.dosboxXJspiWorker(initial(conf, dirs, files));
  try {
    const deadline = performance.now() + timeoutMs;
    // Keys go in once the batch says the program is about to start.
    while (keys.length > 0) {
      const { files: now } = await Promise.race([listing(ci), pause(timeoutMs).then(() => ({ files: [] }))]);
      if (now.some((f) => f.path === 'Y/RUNNING.TXT')) break;
      if (performance.now() > deadline) return { timedOut: true };
      await pause(15);
    }
    if (keys.length > 0) await pause(500);
    for (const group of keys) {
      for (const code of group) ci.sendKeyEvent(code, true);
      await pause(60);
      for (const code of [...group].reverse()) ci.sendKeyEvent(code, false);
      await pause(60);
    }
    for (;;) {
      // An emulator that has quit answers no more.
      const { files: now } = await Promise.race([listing(ci), pause(timeoutMs).then(() => ({ files: [] }))]);
      if (now.some((f) => f.path === until && f.size > 0)) break;
      if (performance.now() > deadline) return { timedOut: true };
      await pause(15);
    }
    const { files: now, dirs } = await listing(ci);
    const out = [];
    for (const f of now) {
      if (f.path.startsWith('.jsdos/')) continue;
      out.push({ path: f.path, data: (await ci.fsReadFile(f.path)).toBase64() });
    }
    return { files: out, dirs };
  } finally {
    await Promise.race([ci.exit(), pause(2000)]);
  }
};
document.title = 'ready';
</script>`;

export async function startEmulatorSite() {
  const server = http.createServer((req, res) => {
    const name = req.url.slice(1);
    if (req.url === '/') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
    } else if (served.includes(name)) {
      res.writeHead(200, { 'content-type': types[path.extname(name)] });
      fs.createReadStream(path.join(dist, name)).pipe(res);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-dosbox-x-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args,
  });
  return {
    // A new tab with the page loaded.
    async newPage() {
      const tab = await browser.newPage();
      await tab.goto(url);
      await tab.waitForFunction(() => document.title === 'ready');
      return tab;
    },
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The [dosbox] and [dos] settings of a plain DOS on `machine` (svga_s3 or
// pc98), then `autoexec`'s lines.
export function dosboxXConf(machine, autoexec) {
  return [
    '[sdl]', 'autolock=false',
    '[dosbox]', `machine=${machine}`, 'memsize=16',
    '[cpu]', 'core=normal', 'cycles=max',
    '[mixer]', 'nosound=true',
    '[sblaster]', 'sbtype=none',
    '[speaker]', 'pcspeaker=false',
    '[dos]', 'lfn=false', 'ver=5.0',
    '[autoexec]', ...autoexec, '',
  ].join('\n');
}
