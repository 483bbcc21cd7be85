// One chromium serving many DOSBox-X runs, so that its start is paid once:
//   node server.mjs SOCKET [SLOTS]
// listens on the Unix socket SOCKET (made reachable by every user, for the
// cases that run the tool as nobody) and runs at most SLOTS emulators at a
// time (default: the number of cores, at most 8), each in a tab of its own.
// A request (POST, a message of frame.mjs) gives the machine, the autoexec
// lines, the directories (a ZIP archive), the files, the text to type, the
// file to type after and the file the batch writes last; the answer (a
// message too) lists the drive's files and directories as runDos in
// emulator.mjs found them, with the bytes of every file that is new or
// changed. It prints "ready" once it listens, and ends on SIGTERM or SIGINT.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';

import { dosboxXConf, startEmulatorSite } from './emulator.mjs';
import { frame, readAll, unframe } from './frame.mjs';
import { keysOf } from './keys.mjs';

const [socket, slotsArg] = process.argv.slice(2);
if (!socket) {
  console.error('usage: node server.mjs SOCKET [SLOTS]');
  process.exit(2);
}
const slots = Number(slotsArg) || Math.min(8, os.availableParallelism());
const machines = new Set(['svga_s3', 'pc98']);

// What goes wrong, with the time, for the stage's log.
const log = (text) => console.log(`${new Date().toISOString()} ${text}`);

const site = await startEmulatorSite();
const idle = [];
for (let i = 0; i < slots; i++) idle.push(await site.newPage());
const waiting = [];

async function withTab(work) {
  const tab = idle.pop() ?? (await new Promise((resolve) => waiting.push(resolve)));
  let keep = tab;
  try {
    return await work(tab);
  } catch (error) {
    // A tab whose emulator hung or crashed is replaced.
    log(`a run failed (${error?.message ?? error}); its tab is replaced`);
    await tab.close().catch(() => {});
    keep = await site.newPage();
    log('the new tab is ready');
    throw error;
  } finally {
    const next = waiting.shift();
    if (next) next(keep);
    else idle.push(keep);
  }
}

async function run(request, given) {
  if (!machines.has(request.machine)) throw new Error(`no machine ${request.machine}`);
  const conf = dosboxXConf(request.machine, request.autoexec);
  const timeoutMs = request.timeoutMs ?? 60000;
  const job = site.openJob(given);
  try {
    const answer = await withTab(async (tab) => {
      // The page's own deadline ends the run; this one catches a tab that
      // stopped answering.
      const timer = new Promise((_, reject) =>
        setTimeout(() => reject(new Error('the emulator stopped answering')), timeoutMs + 60000));
      const answer = await Promise.race([
        tab.evaluate((...args) => window.runDos(...args), conf, request.dirs, job.id,
          request.files.map((f) => f.path), keysOf(request.typed ?? ''), request.typeAfter ?? 'Y/RUNNING.TXT',
          request.until, timeoutMs),
        timer,
      ]);
      if (answer.timedOut) throw new Error(`no ${request.until} within ${timeoutMs} ms`);
      return answer;
    });
    const parts = [];
    const files = answer.files.map(({ path, same, part }) => {
      if (same) return { path, same };
      const bytes = job.back.get(part);
      if (!bytes) throw new Error(`the page did not send ${path} back`);
      parts.push(bytes);
      return { path };
    });
    return frame({ files, dirs: answer.dirs }, parts);
  } finally {
    job.close();
  }
}

const server = http.createServer(async (req, res) => {
  try {
    const { header, parts } = unframe(await readAll(req));
    const answer = await run(header, parts);
    res.writeHead(200, { 'content-type': 'application/octet-stream' });
    for (const part of answer) res.write(part);
    res.end();
  } catch (error) {
    res.writeHead(500, { 'content-type': 'text/plain' }).end(String(error?.message ?? error));
  }
});
fs.rmSync(socket, { force: true });
await new Promise((resolve) => server.listen(socket, resolve));
fs.chmodSync(socket, 0o777);
console.log('ready');

async function stop() {
  server.close();
  await site.close();
  fs.rmSync(socket, { force: true });
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
