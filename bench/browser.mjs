// The browser edition in headless chromium, beside the console tool's
// figures from the same bench/run: saving every entry of the DAT archive of
// case (a) as a ZIP, and those of the 999-entry archive of case (b),
// opening (b) in the page until its table is drawn, saving one entry of the
// big size while the engine's WebAssembly memory is watched, and (d) a
// changed copy of (a) with one entry replaced, read through beside the
// archive itself; then the page's own cases (e) to (g), below, with the
// renderer process's memory read from /proc.
//
//   node bench/browser.mjs WORK MAKE_ARCHIVE A_COUNT A_SIZE B_COUNT B_SIZE BIG_SIZE
//                          CONSOLE_A_SECONDS SMOKE RUNS
// WMDSPLIT_WEB_BUILD names the directory of wmdsplit.mjs and wmdsplit.html.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { dat, pattern, plainWlk } from '../web/support/archives.mjs';
import { launchBrowser, serveModule } from '../web/support/browser.mjs';
import { openPage } from '../web/support/page.mjs';
import { mustExist, webBuild } from '../web/support/tool.mjs';

const [work, makeArchive, aCount, aSize, bCount, bSize, bigSize, consoleA, smoke, runs] =
  process.argv.slice(2);
const html = mustExist('the page', path.join(webBuild, 'wmdsplit.html'));
const WAVE_HEADER = 44;
const MiB = 2 ** 20;
const memoryLimit = 32 * MiB;

function archive(kind, name, count, size) {
  const dir = path.join(work, 'browser', name);
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name);
  execFileSync(makeArchive, [kind, file, String(count), String(size)]);
  return file;
}

const median = (xs) => {
  const s = [...xs].sort((x, y) => x - y);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// Chromium's processes on Linux, from /proc: the renderers among the
// browser's descendants, and a process's resident and proportional set size.
function rendererPids(browserPid) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(pid)]);
    } catch { /* gone meanwhile */ }
  }
  const found = [];
  const walk = (pid) => (children.get(pid) ?? []).forEach((child) => {
    try {
      if (fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) found.push(child);
    } catch { /* gone meanwhile */ }
    walk(child);
  });
  walk(browserPid);
  return found;
}
function processMemory(pid) {
  const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const bytes = (key) => Number(text.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'))[1]) * 1024;
  return { rss: bytes('Rss'), pss: bytes('Pss') };
}
// A process's CPU time so far, in clock ticks.
function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').slice(0, -1);
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}
// The page a session opens, with its renderer process: the one that spends
// the half second the page is kept busy, twice over (a renderer that was
// closing may spend some of the first).
async function pageWithRenderer(browser) {
  const session = await openPage(browser);
  const busiest = async () => {
    const pids = rendererPids(browser.process().pid);
    const before = pids.map(cpuTicks);
    await session.page.evaluate(() => { const t0 = performance.now(); while (performance.now() - t0 < 500); });
    const spent = pids.map((p, k) => cpuTicks(p) - before[k]);
    return pids[spent.indexOf(Math.max(...spent))];
  };
  const seen = [await busiest(), await busiest()];
  while (seen.at(-1) !== seen.at(-2) && seen.length < 5) seen.push(await busiest());
  if (seen.at(-1) !== seen.at(-2)) console.log(`  note: the page's renderer is uncertain (busiest: ${seen.join(' ')}); its figures may be another's`);
  return { ...session, renderer: seen.at(-1) };
}
const mib = (bytes) => (bytes / MiB).toFixed(1);

let failed = false;
function check(what, ok) {
  console.log(`  ${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed = true;
}
function target(text, value, op, limit) {
  const met = op === '<=' ? value <= limit : value < limit;
  const note = smoke === '1' ? `smoke sizes: not held to the target ${op} ${limit}`
    : `target ${op} ${limit}: ${met ? 'met' : 'MISSED'}`;
  console.log(`  ${text}: ${value.toFixed(3)} (${note})`);
}

const files = {
  a: archive('dat', 'BIG.DAT', aCount, aSize),
  b: archive('wlk', 'MANY.WLK', bCount, bSize),
  c: archive('dat', 'ONE.DAT', 1, bigSize),
};

const chromium = await launchBrowser('chromium');
const server = await serveModule();
try {
  console.log(`Browser: ${await chromium.browser.version()}, ${runs} runs each`);
  const page = await chromium.browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
  await (await page.$('#files')).uploadFile(files.a, files.c, files.b);

  // Every entry of the chosen file k as a ZIP, n times: extractAll alone,
  // the archive already open.
  const zipOf = (k) => page.evaluate(async (k, n) => {
    const a = await window.wmd.openArchive(document.getElementById('files').files[k]);
    const times = [];
    let size = 0;
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      size = (await a.extractAll()).size;
      times.push(performance.now() - t0);
    }
    a.close();
    return { times, size, count: a.count };
  }, k, Number(runs));
  // (a), and beside it the 999-entry archive of (b): the reference per byte
  // for the ZIP of many small archives in (g).
  const zip = await zipOf(0);
  const zipSeconds = median(zip.times) / 1000;
  const files_a = Number(aCount) * (Number(aSize) + WAVE_HEADER);
  check(`the ZIP of (a) holds ${aCount} files (${zip.size} bytes)`,
    zip.count === Number(aCount) && zip.size > files_a);
  const manyZip = await zipOf(2);
  const manyZipSeconds = median(manyZip.times) / 1000;

  // (c) the single big entry, and the engine's memory after it.
  const big = await page.evaluate(async () => {
    const a = await window.wmd.openArchive(document.getElementById('files').files[1]);
    const t0 = performance.now();
    const blob = await a.extract(0);
    const ms = performance.now() - t0;
    const memory = a.engineMemory;
    a.close();
    return { ms, size: blob.size, memory };
  });
  check(`the single entry's file holds ${bigSize} bytes and its header`,
    big.size === Number(bigSize) + WAVE_HEADER);

  // (d) archive (a) with its first entry replaced by a WAVE file of as many
  // bytes: the Blob save() gives, read through as a stream, against the
  // archive itself read the same way.
  const changed = await page.evaluate(async (n, bytes) => {
    const a = await window.wmd.openArchive(document.getElementById('files').files[0]);
    const header = new DataView(new ArrayBuffer(44));
    [...'RIFF'].forEach((c, i) => header.setUint8(i, c.charCodeAt(0)));
    header.setUint32(4, 36 + bytes, true);
    [...'WAVEfmt '].forEach((c, i) => header.setUint8(8 + i, c.charCodeAt(0)));
    [[16, 16, 4], [20, 1, 2], [22, 1, 2], [24, 11025, 4], [28, 22050, 4], [32, 2, 2], [34, 16, 2], [40, bytes, 4]]
      .forEach(([at, v, w]) => (w === 4 ? header.setUint32(at, v, true) : header.setUint16(at, v, true)));
    [...'data'].forEach((c, i) => header.setUint8(36 + i, c.charCodeAt(0)));
    const wave = new File([header, new Uint8Array(bytes).fill(7)], 'BIG000.wav');
    const readThrough = async (blob) => {
      const t0 = performance.now();
      let size = 0;
      const reader = blob.stream().getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
      }
      return { ms: performance.now() - t0, size };
    };
    const saves = [];
    const reads = [];
    let size = 0;
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      await a.replace(0, wave);
      const saved = await a.save();
      const read = await readThrough(saved);
      saves.push(performance.now() - t0);
      size = read.size;
      reads.push((await readThrough(document.getElementById('files').files[0])).ms);
    }
    const memory = a.engineMemory;
    a.close();
    return { saves, reads, size, memory };
  }, Number(runs), Number(aSize));
  check(`the changed copy of (a) is as large as (a) (${changed.size} bytes)`, changed.size === fs.statSync(files.a).size);

  // (b) the page from file://: from the file chooser's change to the frame
  // after the table is on screen (its grid tells every row, the rows in view
  // are drawn); then filtering its rows by a name and sorting them by a
  // column, each until the frame after the table shows the result.
  const table = [];
  const filters = [];
  const sorts = [];
  for (let i = 0; i < Number(runs); i++) {
    const p = await chromium.browser.newPage();
    await p.goto(pathToFileURL(html).href);
    await p.evaluate((rows) => {
      window.tableShown = new Promise((resolve) => {
        document.addEventListener('change', () => {
          const t0 = performance.now();
          const look = () => {
            const grid = document.querySelector('#archives table');
            if (grid?.getAttribute('aria-rowcount') === String(rows + 1) && grid.querySelector('tbody tr')) {
              requestAnimationFrame(() => resolve(performance.now() - t0));
            } else {
              requestAnimationFrame(look);
            }
          };
          look();
        }, { capture: true, once: true });
      });
    }, Number(bCount));
    await (await p.$('#file-input')).uploadFile(files.b);
    table.push(await p.evaluate(() => window.tableShown));
    const shown = (work) => p.evaluate((source) => new Promise((resolve) => {
      const t0 = performance.now();
      // eslint-disable-next-line no-new-func
      new Function(source)();
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t0)));
    }), work);
    filters.push(await shown(`const f = document.querySelector('[data-filter]'); f.value = 'MANY1'; f.dispatchEvent(new Event('input', { bubbles: true }));`));
    const hits = Array.from({ length: Number(bCount) }, (_, i) => String(i).padStart(3, '0')).filter((n) => n.startsWith('1')).length;
    if (i === 0) check(`the filter "MANY1" shows ${hits} rows`, await p.evaluate((n) => document.querySelector('.count').textContent.startsWith(`${n} of`), hits));
    await shown(`const f = document.querySelector('[data-filter]'); f.value = ''; f.dispatchEvent(new Event('input', { bubbles: true }));`);
    // By length, then by length the other way: each a sort of every row.
    sorts.push(await shown(`document.querySelector('[data-sort="length"]').click();`));
    sorts.push(await shown(`document.querySelector('[data-sort="length"]').click();`));
    await p.close();
  }

  console.log(`  (a) ZIP of ${aCount} entries: ${(zipSeconds * 1000).toFixed(1)} ms, console tool ${(Number(consoleA) * 1000).toFixed(1)} ms`);
  target('(a) browser ZIP / console tool', zipSeconds / Number(consoleA), '<=', 3);
  console.log(`  (b) ${bCount}-entry archive opened and its table shown: ${median(table).toFixed(1)} ms (runs: ${table.map((t) => t.toFixed(0)).join(' ')})`);
  target('(b) table shown, ms', median(table), '<', 100);
  console.log(`  (b) ${bCount} rows filtered by name: ${median(filters).toFixed(1)} ms (runs: ${filters.map((t) => t.toFixed(0)).join(' ')})`);
  target('(b) filter, ms', median(filters), '<', 50);
  console.log(`  (b) ${bCount} rows sorted by length: ${median(sorts).toFixed(1)} ms (runs: ${sorts.map((t) => t.toFixed(0)).join(' ')})`);
  target('(b) sort, ms', median(sorts), '<', 50);
  console.log(`  (c) one entry of ${bigSize} bytes saved: ${big.ms.toFixed(0)} ms`);
  check(`(c) engine memory ${(big.memory / MiB).toFixed(1)} MiB (limit ${memoryLimit / MiB} MiB)`,
    big.memory > 0 && big.memory < memoryLimit);
  const changedMs = median(changed.saves);
  const readMs = median(changed.reads);
  console.log(`  (d) changed copy of (a), one entry replaced, saved and read through: ${changedMs.toFixed(0)} ms; (a) read through: ${readMs.toFixed(0)} ms`);
  target('(d) changed copy / archive read', changedMs / readMs, '<=', 1.2);
  check(`(d) engine memory ${(changed.memory / MiB).toFixed(1)} MiB (limit ${memoryLimit / MiB} MiB)`,
    changed.memory > 0 && changed.memory < memoryLimit);

  // The page itself, from file://: (e) the first sound of an entry of 2 GiB,
  // (f) a single Save of a large entry and its progress, (g) the page with
  // many archives open: its memory, a switch of language, and the ZIP of
  // every open archive.
  const pageDir = path.join(work, 'browser', 'page');
  fs.mkdirSync(pageDir, { recursive: true });
  const write = (name, bytes) => {
    const file = path.join(pageDir, name);
    fs.writeFileSync(file, bytes);
    return file;
  };
  const GiB = 2 ** 30;
  const huge = write('HUGE.DAT', dat([{ start: 0x100, length: 2 * GiB }]).bytes);
  const saveBytes = smoke === '1' ? 64 * MiB : GiB;
  const large = write('LARGE.DAT', dat([{ start: 0x100, length: saveBytes }]).bytes);
  const manyCount = smoke === '1' ? 40 : 1000;
  const manyDir = path.join(pageDir, 'many');
  fs.mkdirSync(manyDir, { recursive: true });
  const many = Array.from({ length: manyCount }, (_, i) => {
    const file = path.join(manyDir, `S${String(i).padStart(4, '0')}.WLK`);
    fs.writeFileSync(file, plainWlk([{ type: 0x8000, hz: 22050, data: pattern(32 << 10, i) }, { type: 0x8000, hz: 22050, data: pattern(32 << 10, i + 1) }]).bytes);
    return file;
  });

  const firstSound = [];
  const playing = [];
  for (let i = 0; i < Number(runs); i++) {
    const session = await pageWithRenderer(chromium.browser);
    await (await session.page.$('#file-input')).uploadFile(huge);
    await session.page.waitForSelector('section.archive tr[data-index="0"] [data-action="play"]');
    const idle = processMemory(session.renderer);
    firstSound.push(await session.page.evaluate(() => new Promise((resolve) => {
      const player = document.getElementById('player');
      const t0 = performance.now();
      player.addEventListener('playing', () => resolve(performance.now() - t0), { once: true });
      document.querySelector('section.archive tr[data-index="0"] [data-action="play"]').click();
    })));
    // The renderer's memory while it plays on, every 250 ms for 5 s, with a
    // seek half way into the entry after 2.5 s.
    const seen = [];
    let before = null;
    for (let k = 0; k < 20; k++) {
      if (k === 10) {
        before = await session.page.evaluate(() => {
          const p = document.getElementById('player');
          const time = p.currentTime;
          p.currentTime = p.duration / 2;
          return time;
        });
      }
      await new Promise((r) => setTimeout(r, 250));
      seen.push(processMemory(session.renderer));
    }
    const at = await session.page.evaluate(() => ({ time: document.getElementById('player').currentTime, half: document.getElementById('player').duration / 2 }));
    playing.push({ idle, first: seen[0], most: Math.max(...seen.map((m) => m.rss)), last: seen.at(-1), before, after: at.time - at.half });
    await session.finish();
  }
  console.log(`  (e) Play of an entry of 2 GiB to its first sound: ${median(firstSound).toFixed(0)} ms (runs: ${firstSound.map((t) => t.toFixed(0)).join(' ')})`);
  target('(e) first sound, ms', median(firstSound), '<', 1000);
  for (const p of playing) {
    console.log(`  (e) renderer while it plays: RSS ${mib(p.idle.rss)} MiB before Play, ${mib(p.first.rss)} MiB at 0.25 s, at most ${mib(p.most)} MiB over 5 s (a seek half way at 2.5 s), ${mib(p.last.rss)} MiB at the end; PSS ${mib(p.idle.pss)} then ${mib(p.last.pss)} MiB; played ${p.before.toFixed(1)} s before the seek, ${p.after.toFixed(1)} s after it`);
  }

  const save = await (async () => {
    const session = await openPage(chromium.browser);
    await (await session.page.$('#file-input')).uploadFile(large);
    await session.page.waitForSelector('section.archive tr[data-index="0"] [data-action="save"]');
    const seen = await session.page.evaluate(() => new Promise((resolve) => {
      const panel = document.querySelector('section.archive');
      const t0 = performance.now();
      const result = { firstProgress: null, updates: 0, values: new Set() };
      const poll = setInterval(() => {
        const bar = panel.querySelector('.progress progress');
        if (bar && bar.value > 0) {
          result.firstProgress ??= performance.now() - t0;
          result.values.add(bar.value);
        }
        if (!bar && panel.querySelector('.status').textContent.trim()) {
          clearInterval(poll);
          resolve({ firstProgress: result.firstProgress, updates: result.values.size, ms: performance.now() - t0, status: panel.querySelector('.status').textContent.trim() });
        }
      }, 10);
      panel.querySelector('tr[data-index="0"] [data-action="save"]').click();
    }));
    await session.download('LARGE.wav', 120000).catch(() => null);
    await session.finish();
    return seen;
  })();
  console.log(`  (f) Save of one entry of ${saveBytes} bytes: first progress after ${save.firstProgress?.toFixed(0)} ms, ${save.updates} positions of the bar, "${save.status}" after ${save.ms.toFixed(0)} ms`);
  check('(f) the single save moved its bar and said it handed the file over', save.updates > 2 && /handed/.test(save.status));

  const crowd = await (async () => {
    const session = await pageWithRenderer(chromium.browser);
    const { page } = session;
    const collect = async () => {
      const cdp = await page.createCDPSession();
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.detach();
    };
    await collect();
    const before = await page.metrics();
    const processBefore = processMemory(session.renderer);
    const t0 = Date.now();
    await (await page.$('#file-input')).uploadFile(...many);
    await page.waitForFunction((n) => [...document.querySelectorAll('section.archive')].filter((p) => p.querySelector('table')).length === n,
      { timeout: 600000, polling: 500 }, many.length);
    const openMs = Date.now() - t0;
    await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
    await collect();
    const after = await page.metrics();
    const processAfter = processMemory(session.renderer);
    const switches = [];
    for (let i = 0; i < Number(runs); i++) {
      switches.push(await page.evaluate(() => new Promise((resolve) => {
        const t = performance.now();
        document.getElementById('language').click();
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - t)));
      })));
    }
    if (switches.length % 2) await page.click('#language');
    // One more switch, until every panel, the far ones too, reads in the new
    // language: how long, and the longest task of the page meanwhile.
    // Every panel in one language: the switches before have all been drawn.
    const settled = () => page.waitForFunction(() => new Set([...document.querySelectorAll('section.archive [data-action="close"]')].map((b) => b.textContent)).size === 1,
      { timeout: 120000, polling: 200 }).then(() => true, () => false);
    await settled();
    const settle = await page.evaluate(() => new Promise((resolve) => {
      const tasks = [];
      const observer = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((e) => e.duration)));
      observer.observe({ type: 'longtask' });
      const close = () => [...document.querySelectorAll('section.archive [data-action="close"]')];
      const was = close()[0].textContent;
      const t0 = performance.now();
      document.getElementById('language').click();
      // Given up after two minutes (a page that draws far panels only when they come near).
      const look = () => {
        const ms = performance.now() - t0;
        if (close().every((b) => b.textContent !== was) || ms > 120000) {
          observer.disconnect();
          resolve({ ms, done: ms <= 120000, longest: Math.max(0, ...tasks), long: tasks.length });
        } else {
          setTimeout(look, 50);
        }
      };
      look();
    }));
    await page.click('#language');
    await settled();
    const z0 = Date.now();
    await page.click('#save-everything');
    await page.waitForFunction(() => document.getElementById('everything-status').textContent.trim(), { timeout: 600000, polling: 100 });
    const zipMs = Date.now() - z0;
    const status = await page.$eval('#everything-status', (e) => e.textContent.trim());
    const zipFile = await session.download('wmdsplit.zip', 120000).catch(() => null);
    await session.finish();
    return {
      openMs, switches, settle, zipMs, status, zipBytes: zipFile?.length ?? 0, processBefore, processAfter,
      heapPer: (after.JSHeapUsedSize - before.JSHeapUsedSize) / many.length, nodesPer: (after.Nodes - before.Nodes) / many.length,
    };
  })();
  console.log(`  (g) ${manyCount} archives opened in the page: ${crowd.openMs} ms; per idle archive ${(crowd.heapPer / 1024).toFixed(1)} KiB of JavaScript heap, ${crowd.nodesPer.toFixed(0)} DOM nodes`);
  console.log(`  (g) language switch with ${manyCount} archives open: ${median(crowd.switches).toFixed(0)} ms (runs: ${crowd.switches.map((t) => t.toFixed(0)).join(' ')})`);
  target('(g) language switch, ms', median(crowd.switches), '<', 200);
  console.log(`  (g) renderer process with ${manyCount} archives open: RSS ${mib(crowd.processBefore.rss)} MiB before, ${mib(crowd.processAfter.rss)} MiB after, ${((crowd.processAfter.rss - crowd.processBefore.rss) / manyCount / 1024).toFixed(0)} KiB per idle archive; PSS ${mib(crowd.processBefore.pss)} and ${mib(crowd.processAfter.pss)} MiB, ${((crowd.processAfter.pss - crowd.processBefore.pss) / manyCount / 1024).toFixed(0)} KiB per idle archive`);
  console.log(`  (g) ${crowd.settle.done ? `every panel in the new language ${crowd.settle.ms.toFixed(0)} ms after the switch` : 'panels off screen still in the old language 120 s after the switch'}; longest task meanwhile ${crowd.settle.longest.toFixed(0)} ms (${crowd.settle.long} tasks over 50 ms)`);
  const perByte = (crowd.zipMs / 1000) / crowd.zipBytes;
  const aPerByte = zipSeconds / zip.size;
  const bPerByte = manyZipSeconds / manyZip.size;
  console.log(`  (b) ZIP of the ${bCount}-entry archive: ${(manyZipSeconds * 1000).toFixed(1)} ms for ${manyZip.size} bytes (runs: ${manyZip.times.map((t) => t.toFixed(0)).join(' ')})`);
  console.log(`  (g) ZIP of every open archive: ${crowd.zipMs} ms for ${crowd.zipBytes} bytes, ${(perByte / bPerByte).toFixed(2)} times the time per byte of the ZIP of (b), ${(perByte / aPerByte).toFixed(1)} times that of (a)`);
  check(`(g) the ZIP of every open archive was handed over ("${crowd.status}")`, crowd.zipBytes > 0 && /handed/.test(crowd.status));
} finally {
  await chromium.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
