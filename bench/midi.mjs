// MIDI in the browser edition, in headless chromium: the page's size (and
// the built-in bank's share), the time from pressing Play to sound on first
// use (the bank decoded then) and after, and render speed as a multiple of
// real time for a three-minute General MIDI file, in chromium and in
// firefox-esr, beside FluidSynth rendering the same file with the same bank
// in the same minute (its runs taken in turn with chromium's). Targets are
// reported, not enforced: timings depend on the machine.
//
//   node bench/midi.mjs SMOKE RUNS
// WMDSPLIT_WEB_BUILD names the directory of wmdsplit.mjs and wmdsplit.html.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { spawnSync } from 'node:child_process';

import { mlk } from '../web/support/archives.mjs';
import { launchBrowser, launchFirefox, serveModule } from '../web/support/browser.mjs';
import { generalMidiSong } from '../web/support/midi.mjs';
import { mustExist, webBuild } from '../web/support/tool.mjs';

const [smoke = '0', runs = '3'] = process.argv.slice(2);
const html = mustExist('the page', path.join(webBuild, 'wmdsplit.html'));
const seconds = smoke === '1' ? 20 : 180;
const median = (xs) => [...xs].sort((x, y) => x - y)[xs.length >> 1];

function target(text, value, op, limit, unit = '') {
  const met = op === '<=' ? value <= limit : value >= limit;
  const note = smoke === '1' ? `smoke sizes: not held to the target ${op} ${limit}` : `target ${op} ${limit}: ${met ? 'met' : 'MISSED'}`;
  console.log(`  ${text}: ${value.toFixed(2)}${unit} (${note})`);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-bench-midi-'));
const archive = path.join(dir, 'MUSIC.MLK');
const song = generalMidiSong(seconds);
fs.writeFileSync(archive, mlk([{ data: song }, { data: generalMidiSong(30) }]).bytes);
fs.writeFileSync(path.join(dir, 'song.mid'), song);
// A two-second piece: FluidSynth's start (reading and decoding the bank)
// is taken out by the difference of the two.
fs.writeFileSync(path.join(dir, 'short.mid'), generalMidiSong(2));
const bankDir = path.join(webBuild, 'web/bank');
const bank = fs.existsSync(bankDir) ? path.join(bankDir, fs.readdirSync(bankDir).find((f) => f.endsWith('.sf3'))) : null;

// FluidSynth on a file, as fast as it goes: seconds of sound and of work.
function fluidsynth(file) {
  const out = path.join(dir, 'fluid.raw');
  const t0 = performance.now();
  const run = spawnSync('fluidsynth', ['-ni', '-q', '-r', '44100', '-T', 'raw', '-O', 's16', '-F', out, bank, file], { stdio: 'ignore' });
  const ms = performance.now() - t0;
  if (run.status !== 0) return null;
  const audio = fs.statSync(out).size / 4 / 44100;
  fs.rmSync(out);
  return { audio, ms };
}

// Renders entry 0 of MUSIC.MLK through the module runs + 1 times in a page
// of `browser`: the milliseconds of each, the first with the bank's decoding.
async function renders(browser, url, count, between = () => {}) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.title === 'ready');
  await page.evaluate(async (b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    window.music = await window.wmd.openArchive(new File([data], 'MUSIC.MLK'));
  }, fs.readFileSync(archive).toString('base64'));
  const times = [];
  let size = 0;
  let duration = 0;
  for (let i = 0; i <= count; i++) {
    const got = await page.evaluate(async () => {
      const t0 = performance.now();
      const size = (await window.music.render(0)).size;
      return { ms: performance.now() - t0, size, duration: window.music.entries[0].midi.duration };
    });
    times.push(got.ms);
    ({ size, duration } = got);
    if (i > 0) between();
  }
  await page.close();
  return { times, size, duration };
}
// Four shorter pieces for the ZIP of WAVE files, which renders files at once.
const several = path.join(dir, 'SEVERAL.MLK');
fs.writeFileSync(several, mlk([0, 1, 2, 3].map(() => ({ data: generalMidiSong(seconds / 3) }))).bytes);

// 255 one-minute pieces (about 4.4 MB): the table of a game's music.
const many = path.join(dir, 'MANY.MLK');
const minute = generalMidiSong(60);
fs.writeFileSync(many, mlk(Array.from({ length: 255 }, () => ({ data: minute }))).bytes);

const chromium = await launchBrowser('chromium');
const server = await serveModule();
try {
  console.log(`MIDI: ${await chromium.browser.version()}, a ${seconds} s General MIDI file of 11 tracks, ${runs} runs each`);
  const size = fs.statSync(html).size;
  // The page is the same whatever the sizes of the run.
  console.log(`  page size: ${(size / 1e6).toFixed(2)} MB (target <= 20 MB: ${size <= 20e6 ? 'met' : 'MISSED'})`);
  // What the larger page costs before anything is opened: from navigation to
  // the load event, from file://.
  const loads = [];
  for (let i = 0; i < Number(runs); i++) {
    const p = await chromium.browser.newPage();
    await p.goto(pathToFileURL(html).href, { waitUntil: 'load' });
    loads.push(await p.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    await p.close();
  }
  console.log(`  page loaded (navigation to load event): ${median(loads).toFixed(0)} ms (runs: ${loads.map((t) => t.toFixed(0)).join(' ')})`);
  target('page loaded, s', median(loads) / 1000, '<=', 0.7, ' s');

  // The 255-entry archive opened in the page from file://: from the file
  // chooser's change to the frame after its table is on screen (the grid
  // tells every row, the rows in view are drawn), and on until every row
  // shows its piece's duration (the MIDI facts).
  const tables = [];
  const facts = [];
  for (let i = 0; i < Number(runs); i++) {
    const p = await chromium.browser.newPage();
    await p.goto(pathToFileURL(html).href);
    await p.evaluate(() => {
      window.opened = new Promise((resolve) => {
        document.addEventListener('change', () => {
          const t0 = performance.now();
          let shown = null;
          const look = () => {
            const grid = document.querySelector('#archives table');
            if (shown === null && grid?.getAttribute('aria-rowcount') === '256' && grid.querySelector('tbody tr')) {
              requestAnimationFrame(() => { shown = performance.now() - t0; });
            }
            const rows = grid ? [...grid.querySelectorAll('tbody tr')] : [];
            const all = rows.length > 0 && rows.every((r) => /\d:\d\d\.\d\d/.test(r.cells[5]?.textContent ?? ''));
            if (shown !== null && all) requestAnimationFrame(() => resolve({ shown, facts: performance.now() - t0 }));
            else requestAnimationFrame(look);
          };
          look();
        }, { capture: true, once: true });
      });
    });
    await (await p.$('#file-input')).uploadFile(many);
    const got = await p.evaluate(() => window.opened);
    tables.push(got.shown);
    facts.push(got.facts);
    await p.close();
  }
  console.log(`  255-entry MLK opened, table on screen: ${median(tables).toFixed(1)} ms (runs: ${tables.map((t) => t.toFixed(0)).join(' ')})`);
  console.log(`  255-entry MLK opened, every row's duration shown: ${median(facts).toFixed(1)} ms (runs: ${facts.map((t) => t.toFixed(0)).join(' ')})`);

  // Play to sound, from file://: from the click on Play to the moment the
  // first block of samples is due at the output (when it is scheduled, plus
  // how far ahead it was scheduled). First use decodes the bank; "after"
  // plays the other entry with the synthesizer's worker already warm.
  const firsts = [];
  const afters = [];
  for (let i = 0; i < Number(runs); i++) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      window.sounds = [];
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
        window.sounds.push(performance.now() + Math.max(0, when - this.context.currentTime) * 1000);
        return start.call(this, when, ...rest);
      };
      document.addEventListener('click', (event) => {
        if (event.target.closest?.('[data-action="play"]')) window.pressed = performance.now();
      }, true);
    });
    await page.goto(pathToFileURL(html).href);
    await (await page.$('#file-input')).uploadFile(archive);
    await page.waitForSelector('section.archive tbody tr');
    const playToSound = async (index) => {
      await page.evaluate(() => { window.sounds = []; });
      await page.$eval(`section.archive tr[data-index="${index}"] [data-action="play"]`, (el) => el.click());
      await page.waitForFunction(() => window.sounds.length > 0, { timeout: 30000 });
      return page.evaluate(() => window.sounds[0] - window.pressed);
    };
    firsts.push(await playToSound(0));
    await page.$eval('#player-close', (el) => el.click());
    afters.push(await playToSound(1));
    await context.close();
  }
  console.log(`  Play to sound, first use: ${median(firsts).toFixed(0)} ms (runs: ${firsts.map((t) => t.toFixed(0)).join(' ')})`);
  target('Play to sound, first use, s', median(firsts) / 1000, '<=', 3, ' s');
  console.log(`  Play to sound, after: ${median(afters).toFixed(0)} ms (runs: ${afters.map((t) => t.toFixed(0)).join(' ')})`);
  target('Play to sound, after, s', median(afters) / 1000, '<=', 1, ' s');

  // Render speed through the module: the first render (bank decoded with
  // it) and then the median of further runs, as seconds of sound rendered
  // a second; FluidSynth's runs after each of chromium's.
  const fluid = [];
  const fluidStart = [];
  const render = await renders(chromium.browser, server.url, Number(runs), () => {
    if (!bank) return;
    const long = fluidsynth(path.join(dir, 'song.mid'));
    const short = fluidsynth(path.join(dir, 'short.mid'));
    if (long && short) {
      fluid.push(long.audio / (long.ms / 1000));
      fluidStart.push((long.audio - short.audio) / ((long.ms - short.ms) / 1000));
    }
  });
  const audio = (render.size - 44) / 4 / 44100;
  const [first, ...rest] = render.times;
  const speed = audio / (median(rest) / 1000);
  console.log(`  render: ${render.duration.toFixed(1)} s of music, ${audio.toFixed(1)} s of WAVE; first ${first.toFixed(0)} ms, then ${rest.map((t) => t.toFixed(0)).join(' ')} ms`);
  console.log(`  render speed, first use: ${(audio / (first / 1000)).toFixed(1)} x real time`);
  target('render speed, x real time', speed, '>=', 20, ' x');
  if (fluid.length) {
    console.log(`  FluidSynth ${spawnSync('fluidsynth', ['--version']).stdout.toString().split('\n')[0].replace(/^FluidSynth runtime version /, '')}, same file and bank: ${median(fluid).toFixed(1)} x real time (runs: ${fluid.map((x) => x.toFixed(1)).join(' ')}); without its start: ${median(fluidStart).toFixed(1)} x`);
    target('chromium against FluidSynth (with its start)', speed / median(fluid), '>=', 0.8, ' x');
    target('chromium against FluidSynth (without its start)', speed / median(fluidStart), '>=', 0.8, ' x');
  } else {
    console.log('  FluidSynth: not measured (install fluidsynth; the web build\'s bank is needed too)');
  }
  // Firefox is left out of the smoke run, which only keeps the script working.
  if (smoke !== '1' && fs.existsSync(process.env.FIREFOX ?? '/usr/bin/firefox-esr')) {
    try {
      const firefox = await launchFirefox();
      try {
        const got = await renders(firefox.browser, server.url, Number(runs));
        const [ffFirst, ...ffRest] = got.times;
        console.log(`  firefox ${await firefox.browser.version()}: first ${ffFirst.toFixed(0)} ms, then ${ffRest.map((t) => t.toFixed(0)).join(' ')} ms`);
        target('firefox render speed, x real time', audio / (median(ffRest) / 1000), '>=', 15, ' x');
      } finally {
        await firefox.close();
      }
    } catch (error) {
      console.log(`  firefox: not measured (${error.message})`);
    }
  } else {
    console.log(`  firefox: not measured (${smoke === '1' ? 'smoke run' : 'install firefox-esr'})`);
  }

  const page = await chromium.browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
  await (await page.$('#files')).uploadFile(archive, several);

  // The ZIP of four files' WAVE (renderAll), workers warm.
  const zip = await page.evaluate(async (n) => {
    const a = await window.wmd.openArchive(document.getElementById('files').files[1]);
    await a.renderAll();
    const times = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      await a.renderAll();
      times.push(performance.now() - t0);
    }
    const music = a.entries.reduce((sum, e) => sum + e.midi.duration, 0);
    a.close();
    return { times, music, cores: navigator.hardwareConcurrency };
  }, Number(runs));
  console.log(`  ZIP of 4 WAVE files (${zip.music.toFixed(0)} s of music, ${zip.cores} cores): ${median(zip.times).toFixed(0)} ms, ${(zip.music / (median(zip.times) / 1000)).toFixed(1)} x real time`);
} finally {
  await chromium.close();
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
