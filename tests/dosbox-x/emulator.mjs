// DOSBox-X as npm's emulators package builds it for WebAssembly, run in
// Debian's headless chromium for the end-to-end runs (server.mjs): a server
// on 127.0.0.1 for the package's files and each run's own, and tabs that
// each start one DOSBox-X at a time.
//
// The JSPI build, in a worker: node 20 has no JSPI, and the Asyncify builds
// abort at random in the PC-98 machine, so the emulator runs in chromium.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { readAll } from './frame.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, 'node_modules', 'emulators', 'dist');
const served = ['emulators.js', 'wdosbox-x-jspi.js', 'wdosbox-x-jspi.wasm'];
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

// In the page: window.runDos(conf, dirs, job, paths, keys, typeAfter, until,
// timeoutMs) starts DOSBox-X on the conf text with the directories of the
// ZIP archive dirs (base64) and the job's files (paths, fetched from the
// site) below its working directory, types keys (keys.mjs) once the file
// typeAfter is there, waits until the file `until` holds something (the
// batch writes it last), and sends every file then on the drive back to the
// site, but for those it was given and left as they were. It answers with
// the drive's files (each { path, same } or { path, part }, the number it was
// sent back as) and its directories. The files go over HTTP, never through
// the answer: an answer of many MiB could stay on its way for good.
const page = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">
<script src="/emulators.js"></script>
<script>
emulators.pathPrefix = '/';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status);
  // Exact-size arrays: the package hands over each array's whole buffer.
  return new Uint8Array(await response.arrayBuffer());
}
async function sendBack(url, bytes) {
  const response = await fetch(url, { method: 'PUT', body: bytes });
  if (!response.ok) throw new Error(url + ': ' + response.status);
}
function equal(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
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
window.runDos = async (conf, dirs, job, paths, keys, typeAfter, until, timeoutMs) => {
  const given = await Promise.all(paths.map((p, n) => fetched('/job/' + job + '/in/' + n)));
  // The package may move the arrays to its worker: the comparison keeps copies.
  const kept = new Map(paths.map((p, n) => [p, given[n].slice()]));
  const ci = await emulators.dosboxXJspiWorker([conf, Uint8Array.fromBase64(dirs),
    ...paths.map((p, n) => ({ path: p, contents: given[n] }))]);
  try {
    const deadline = performance.now() + timeoutMs;
    // Keys go in once the file that says when is there; DOS names it in
    // upper case.
    const wanted = typeAfter.toUpperCase();
    while (keys.length > 0) {
      const { files: now } = await Promise.race([listing(ci), pause(timeoutMs).then(() => ({ files: [] }))]);
      if (now.some((f) => f.path.toUpperCase() === wanted)) break;
      if (performance.now() > deadline) return { timedOut: true };
      await pause(15);
    }
    // The batch says the program is about to start: typed answers wait for
    // its first prompt.
    if (keys.length > 0 && wanted === 'Y/RUNNING.TXT') await pause(500);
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
    const { files: now, dirs: made } = await listing(ci);
    const out = [];
    for (const f of now) {
      if (f.path.startsWith('.jsdos/')) continue;
      const bytes = await ci.fsReadFile(f.path);
      if (kept.has(f.path) && equal(kept.get(f.path), bytes)) {
        out.push({ path: f.path, same: true });
      } else {
        await sendBack('/job/' + job + '/out/' + out.length, bytes);
        out.push({ path: f.path, part: out.length });
      }
    }
    return { files: out, dirs: made };
  } finally {
    await Promise.race([ci.exit(), pause(2000)]);
  }
};
document.title = 'ready';
</script>`;

export async function startEmulatorSite() {
  // Each run's files: those it is given, and those its page sends back.
  const jobs = new Map();
  let lastJob = 0;
  const server = http.createServer((req, res) => {
    const name = req.url.slice(1);
    const [, id, way, n] = /^\/job\/(\d+)\/(in|out)\/(\d+)$/.exec(req.url) ?? [];
    const job = jobs.get(id);
    if (req.url === '/') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
    } else if (served.includes(name)) {
      res.writeHead(200, { 'content-type': types[path.extname(name)] });
      fs.createReadStream(path.join(dist, name)).pipe(res);
    } else if (job && way === 'in' && req.method === 'GET' && job.given[n]) {
      res.writeHead(200, { 'content-type': 'application/octet-stream' }).end(job.given[n]);
    } else if (job && way === 'out' && req.method === 'PUT') {
      readAll(req).then((bytes) => {
        job.back.set(Number(n), bytes);
        res.writeHead(204).end();
      }, () => res.writeHead(400).end());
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
  // Chromium and every process it starts run as SCHED_IDLE, below all other
  // work. Its emulators run flat out (cycles=max), and where they fill the
  // cores, the kernel here left the server, the clients and the suite beside
  // them without a turn for tens of seconds, so every run stalled at once.
  const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
  const idle = path.join(profile, 'chromium-idle');
  fs.writeFileSync(idle, `#!/bin/sh\nexec chrt --idle 0 '${chromium}' "$@"\n`, { mode: 0o755 });
  const browser = await puppeteer.launch({ executablePath: idle, headless: true, args });
  return {
    // A run's files, `given` (buffers) for its page to fetch; `back` maps
    // the numbers of the files the page sent back to their bytes.
    openJob(given) {
      const id = String(++lastJob);
      const job = { id, given, back: new Map(), close: () => jobs.delete(id) };
      jobs.set(id, job);
      return job;
    },
    // A new tab with the page loaded. A loaded machine of two cores may
    // take a while to start eight: the wait is the stage's own for the
    // server, not puppeteer's 30 s.
    async newPage() {
      const tab = await browser.newPage();
      await tab.goto(url, { timeout: 300000 });
      await tab.waitForFunction(() => document.title === 'ready', { timeout: 300000 });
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
