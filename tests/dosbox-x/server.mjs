// One chromium serving many DOSBox-X runs, so that its start is paid once:
//   node server.mjs SOCKET [SLOTS]
// listens on the Unix socket SOCKET (made reachable by every user, for the
// cases that run the tool as nobody) and runs at most SLOTS emulators at a
// time (default: the number of cores, at most 8), each in a tab of its own.
// A request (POST, JSON) gives the machine, the autoexec lines, the
// directories (a ZIP archive), the files, the text to type and the file the batch writes last; the answer is what runDos in
// emulator.mjs answers. It prints "ready" once it listens, and ends on
// SIGTERM or SIGINT.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';

import { dosboxXConf, startEmulatorSite } from './emulator.mjs';
import { keysOf } from './keys.mjs';

const [socket, slotsArg] = process.argv.slice(2);
if (!socket) {
  console.error('usage: node server.mjs SOCKET [SLOTS]');
  process.exit(2);
}
const slots = Number(slotsArg) || Math.min(8, os.availableParallelism());
const machines = new Set(['svga_s3', 'pc98']);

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
    await tab.close().catch(() => {});
    keep = await site.newPage();
    throw error;
  } finally {
    const next = waiting.shift();
    if (next) next(keep);
    else idle.push(keep);
  }
}

async function run(request) {
  if (!machines.has(request.machine)) throw new Error(`no machine ${request.machine}`);
  const conf = dosboxXConf(request.machine, request.autoexec);
  const timeoutMs = request.timeoutMs ?? 60000;
  return withTab(async (tab) => {
    // The page's own deadline ends the run; this one catches a tab that
    // stopped answering. It waits a minute past that deadline: with a tab for
    // each shard, other tabs' answers of many MiB can hold this process and
    // the browser up for a while, and an answer that was on its way must win.
    const timer = new Promise((_, reject) =>
      setTimeout(() => reject(new Error('the emulator stopped answering')), timeoutMs + 60000));
    const answer = await Promise.race([
      tab.evaluate((c, d, f, k, u, t) => window.runDos(c, d, f, k, u, t), conf, request.dirs,
        request.files, keysOf(request.typed ?? ''), request.until, timeoutMs),
      timer,
    ]);
    if (answer.timedOut) throw new Error(`no ${request.until} within ${timeoutMs} ms`);
    return answer;
  });
}

const server = http.createServer((req, res) => {
  const parts = [];
  req.on('data', (part) => parts.push(part));
  req.on('end', async () => {
    try {
      const answer = await run(JSON.parse(Buffer.concat(parts).toString('utf8')));
      res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
    } catch (error) {
      res.writeHead(500, { 'content-type': 'text/plain' }).end(String(error?.message ?? error));
    }
  });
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
