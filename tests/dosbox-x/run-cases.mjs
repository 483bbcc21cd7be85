// The DOS edition's cases in DOSBox-X, on its IBM PC (machine=svga_s3) and
// its NEC PC-98 (machine=pc98), in headless chromium: each case runs the
// console tool (build/default/wmdsplit) on Linux and WMDSPLIT.COM in both
// machines, and the files, the console bytes (CR LF on DOS) and the exit
// statuses must be the same. The PC-98's DOS reports Japan as its country,
// so there the tool is held to the Linux tool in a Japanese locale.
//
//   node tests/dosbox-x/run-cases.mjs [--screenshot FILE.png]
//
// --screenshot also types an interactive run on the PC-98 with the output on
// its screen, and keeps the screen as FILE.png (docs/dos-pc98.png).
//
// DOSBox-X is npm's emulators package (GPL-2, for these tests only; nothing
// of it ships), its JSPI build: node has no JSPI, hence chromium. Traps:
// onStdout is a lossy copy of the console, so every run redirects to
// files; a redirection on a false IF still creates its file, so the status
// is told by GOTO; file contents go in as arrays of their exact size; the
// drive lives in memory, so each case stays small.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { dat, mlk, pattern, plainWlk, signedWlk } from '../../web/support/archives.mjs';
import { keysOf } from './keys.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const tool = process.env.WMDSPLIT_BIN ?? path.join(repo, 'build/default/wmdsplit');
const com = process.env.WMDSPLIT_COM ?? path.join(repo, 'build/dos/WMDSPLIT.COM');
const emulatorsDist = path.join(here, 'node_modules/emulators/dist');

const wlk3 = plainWlk([{ data: pattern(3000, 1), hz: 22050 }, { data: pattern(0, 2) },
                       { data: pattern(70000, 3), hz: 44100, type: 1 }]);
const cases = [
  { name: 'plain WLK, argument mode', files: { 'SE.WLK': wlk3.bytes }, args: ['C:\\SE.WLK'] },
  { name: 'signed WLK with extended entries', args: ['C:\\EXT.WLK'],
    files: { 'EXT.WLK': signedWlk([{ data: pattern(500, 4), hz: 11025 }, { data: pattern(40, 5) }],
                                  { extended: true }).bytes } },
  { name: 'MLK', args: ['C:\\SONGS.MLK'],
    files: { 'SONGS.MLK': mlk([{ data: pattern(900, 6) }, { data: pattern(10, 7) }]).bytes } },
  { name: 'DAT, interactive, an entry past the end', input: 'SND.DAT\nAB\n',
    files: { 'SND.DAT': dat([{ data: pattern(800, 8) }, { data: pattern(20, 9), length: 5000 }]).bytes } },
  { name: 'one entry, interactive, eight bytes of name', input: 'ONE.WLK\nVOICEDAT\n',
    files: { 'ONE.WLK': plainWlk([{ data: pattern(300, 10) }]).bytes } },
  { name: 'typed at the console, Backspace', typed: 'sx\be.wlk\nab\n', input: 'SE.WLK\nab\n',
    files: { 'SE.WLK': wlk3.bytes } },
  { name: 'not found', args: ['C:\\NONE.WLK'], files: {} },
  { name: 'unknown kind', args: ['C:\\SE.TXT'], files: { 'SE.TXT': wlk3.bytes } },
  { name: 'usage', args: ['/?'], linuxArgs: ['--help'], files: {} },
  // Ctrl-C typed during a split is the end-to-end suite's (DosTest, on a
  // 64 MiB entry, in both machines): here a 6 MiB split could end before
  // the key arrived, and an entry large enough would not pass through the page.
  // What no Linux run shows: on an 8086 or a 286 the tool says what it needs.
  // Each is told apart by its own test of the flags (the 8086's top four
  // bits are always set, the 286's can't be set in real mode).
  ...[['an 8086', '8086'], ['a 286', '286']].map(([name, cputype]) => ({
    name, cputype, args: ['C:\\SE.WLK'],
    files: { 'SE.WLK': wlk3.bytes },
    says: { 'C.UTF-8': 'needs a 386 or later\r\n', 'ja_JP.UTF-8': '386 以上の CPU が必要です。\r\n' } })),
  // A write-protected floppy: DOSBox-X's DOS refuses the create itself
  // (error 19) and never raises a critical error (int 24h), so the tool
  // reports it as any file it can't create, with nothing left on the disk.
  // On Linux a directory in the way of the first output stands for it.
  { name: 'a write-protected floppy', args: ['A:\\SE.WLK'], linuxArgs: ['SE.WLK'], linuxInTheWay: 'SE000.wav',
    files: { 'SE.WLK': wlk3.bytes }, disk: 'FD.IMG',
    setup: ['IMGMAKE FD.IMG -t fd_1440 >NUL', 'IMGMOUNT A FD.IMG >NUL', 'COPY SE.WLK A:\\ >NUL',
            'IMGMOUNT -u A >NUL', 'IMGMOUNT A FD.IMG -ro >NUL'],
    // What the disk holds afterwards: the archive alone.
    after: ['DIR /B A:\\ >C:\\DISK.TXT'], leaves: { 'DISK.TXT': 'SE.WLK\r\n' } },
  // A drive with no disk in it: the archive is not found.
  { name: 'a drive with no disk', args: ['A:\\SE.WLK'], linuxArgs: ['SE.WLK'], files: {} },
];

// ONLY=TEXT in the environment: only the cases whose name holds TEXT.
const only = process.env.ONLY;
const machines = [
  { name: 'svga_s3', locale: 'C.UTF-8' },
  { name: 'pc98', locale: 'ja_JP.UTF-8' },
];

// The Linux tool in a directory of its own: its output, status and files;
// or, for what only DOS says, the text it must say and 255.
function linuxRun(c, locale) {
  if (c.says) return { out: null, text: c.says[locale], status: 255, files: {} };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-dosbox-x-'));
  try {
    for (const [name, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(dir, name), bytes);
    if (c.linuxInTheWay) fs.mkdirSync(path.join(dir, c.linuxInTheWay));
    const args = c.linuxArgs ?? (c.args ?? []).map((a) => a.replace(/^C:\\/, ''));
    const env = { PATH: process.env.PATH, LC_ALL: locale };
    const r = spawnSync(tool, args, { cwd: dir, env, input: c.input ?? '' });
    const files = {};
    for (const name of fs.readdirSync(dir)) {
      if (!(name in c.files) && name !== c.linuxInTheWay) files[name.toUpperCase()] = fs.readFileSync(path.join(dir, name));
    }
    const out = Buffer.from(r.stdout.toString('latin1').replace(/\n/g, '\r\n'), 'latin1');
    return { out, status: r.status, files };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function batch(c) {
  const redirects = (c.typed ? '' : ' <IN.TXT') + ' >OUT.TXT';
  // The tool leaves the archive's drive current: what comes after names C:.
  const lines = ['@ECHO OFF', ...(c.setup ?? []), 'ECHO.>RUNNING.TXT',
    `WMDSPLIT.COM${(c.args ?? []).map((a) => ' ' + a).join('')}${redirects}`,
    'IF ERRORLEVEL 255 GOTO S255', 'IF ERRORLEVEL 1 GOTO OTHER', 'ECHO 0>C:\\STATUS.TXT', 'GOTO END',
    ':S255', 'ECHO 255>C:\\STATUS.TXT', 'GOTO END', ':OTHER', 'ECHO ?>C:\\STATUS.TXT', ':END', ...(c.after ?? []),
    'ECHO.>C:\\DONE.TXT'];
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

function conf(machine, cputype = 'auto') {
  return `[dosbox]\nmachine=${machine}\nmemsize=16\n[cpu]\ncputype=${cputype}\ncycles=max\n` +
         '[autoexec]\nmount c .\nc:\ncall run.bat\n';
}

const own = new Set(['RUNNING.TXT', 'OUT.TXT', 'STATUS.TXT', 'DONE.TXT', 'RUN.BAT', 'IN.TXT', 'WMDSPLIT.COM', '.JSDOS']);

function serve() {
  const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html' };
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    const file = url === '/' ? path.join(here, 'page.html')
      : url.startsWith('/emulators/') ? path.join(emulatorsDist, path.basename(url))
      : path.join(here, path.basename(url));
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const bytesOf = (b) => Array.from(b);
const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

async function main() {
  const screenshot = process.argv[2] === '--screenshot' ? process.argv[3] : null;
  for (const f of [tool, com, emulatorsDist]) {
    if (!fs.existsSync(f)) throw new Error(`missing: ${f} (build it, or npm ci in tests/dosbox-x)`);
  }
  const program = fs.readFileSync(com);
  const server = await serve();
  const args = ['--enable-features=WebAssemblyJSPromiseIntegration'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args });
  const failures = [];
  let runs = 0;
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const run = (machine, files, keys, picture, cputype) =>
      page.evaluate((m, f, k, p) => window.runDos(m, f, k, p), conf(machine, cputype), files, keys,
                    picture);
    for (const machine of machines) {
      for (const c of cases.filter((k) => !only || k.name.includes(only))) {
        runs += 1;
        const want = linuxRun(c, machine.locale);
        const files = [{ path: 'WMDSPLIT.COM', bytes: bytesOf(program) },
                       { path: 'RUN.BAT', bytes: bytesOf(batch(c)) },
                       { path: 'IN.TXT', bytes: bytesOf(Buffer.from(c.input ?? '')) },
                       ...Object.entries(c.files).map(([p, b]) => ({ path: p, bytes: bytesOf(b) }))];
        const got = await run(machine.name, files, c.typed ? keysOf(c.typed) : [], false, c.cputype);
        const problems = [];
        if (!got.done) problems.push('the batch file never ended');
        const status = Buffer.from(got.files['STATUS.TXT'] ?? []).toString().trim();
        if (status !== String(want.status)) problems.push(`status ${status}, Linux ${want.status}`);
        if (want.text !== undefined) {
          const text = new TextDecoder('shift_jis').decode(new Uint8Array(got.files['OUT.TXT'] ?? []));
          if (text !== want.text) problems.push(`said ${JSON.stringify(text)}, not ${JSON.stringify(want.text)}`);
        } else if (!same(got.files['OUT.TXT'] ?? [], want.out)) {
          problems.push(`console bytes differ: ${JSON.stringify(Buffer.from(got.files['OUT.TXT'] ?? []).toString('latin1'))}` +
                        ` vs ${JSON.stringify(want.out.toString('latin1'))}`);
        }
        for (const [name, text] of Object.entries(c.leaves ?? {})) {
          const left = Buffer.from(got.files[name] ?? []).toString('latin1');
          if (left !== text) problems.push(`${name} holds ${JSON.stringify(left)}, not ${JSON.stringify(text)}`);
        }
        const theirs = new Set([c.disk, ...Object.keys(c.leaves ?? {})]);
        const made = Object.keys(got.files).filter((n) => !own.has(n.toUpperCase()) && !theirs.has(n) &&
                                                        !Object.keys(c.files).some((f) => f.toUpperCase() === n.toUpperCase()));
        for (const name of new Set([...made.map((n) => n.toUpperCase()), ...Object.keys(want.files)])) {
          const dos = made.find((n) => n.toUpperCase() === name);
          if (!dos) problems.push(`missing ${name}`);
          else if (!(name in want.files)) problems.push(`extra ${name}`);
          else if (!same(got.files[dos], want.files[name])) problems.push(`${name} differs`);
        }
        const verdict = problems.length === 0 ? 'ok' : 'FAILED';
        console.log(`${verdict}  ${machine.name}: ${c.name}`);
        for (const p of problems) console.log(`      ${p}`);
        if (problems.length > 0) failures.push(`${machine.name}: ${c.name}`);
      }
    }
    if (screenshot) {
      const c = cases.find((k) => k.typed);
      const files = [{ path: 'WMDSPLIT.COM', bytes: bytesOf(program) },
                     { path: 'RUN.BAT', bytes: bytesOf(Buffer.from(['@ECHO OFF', 'CLS', 'ECHO.>RUNNING.TXT',
                       'WMDSPLIT.COM', 'ECHO.>DONE.TXT'].join('\r\n') + '\r\n')) },
                     ...Object.entries(c.files).map(([p, b]) => ({ path: p, bytes: bytesOf(b) }))];
      const got = await run('pc98', files, keysOf('se.wlk\nse\n'), true);
      if (!got.picture) throw new Error('the typed run on the PC-98 never ended');
      fs.writeFileSync(screenshot, Buffer.from(got.picture));
      console.log(`screenshot: ${screenshot}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length > 0) {
    console.error(`${failures.length} case(s) differ from the Linux tool`);
    process.exit(1);
  }
  console.log(`${runs} runs: the same files, console bytes and statuses as on Linux`);
}

await main();
