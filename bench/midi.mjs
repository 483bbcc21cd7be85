// MIDI in the browser edition, in headless chromium: the page's size (and
// the built-in bank's share), the time from pressing Play to sound on first
// use (the bank decoded then) and after, and render speed as a multiple of
// real time for a three-minute General MIDI file, in chromium and in
// firefox-esr, beside FluidSynth rendering the same file with the same bank.
// The renders are taken in rounds: in each, chromium's render, FluidSynth's,
// firefox's, FluidSynth's again, so that each browser is set against the
// FluidSynth run next to it; figures are medians over the rounds, with their
// range. Targets are reported, not enforced: timings depend on the machine.
//
//   node bench/midi.mjs [--cores LIST] SMOKE ROUNDS
// --cores runs everything (the browsers and FluidSynth alike) on those
// processors, through taskset. WMDSPLIT_WEB_BUILD names the directory of
// wmdsplit.mjs and wmdsplit.html.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { spawnSync } from 'node:child_process';

// Pinned: the same script again under taskset, which its children inherit.
const coresAt = process.argv.indexOf('--cores');
if (coresAt >= 0) {
  const cores = process.argv[coresAt + 1];
  const rest = process.argv.slice(2).filter((_, i) => i !== coresAt - 2 && i !== coresAt - 1);
  const run = spawnSync('taskset', ['-c', cores, process.execPath, process.argv[1], ...rest], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

import { mlk } from '../web/support/archives.mjs';
import { launchBrowser, launchFirefox, serveModule } from '../web/support/browser.mjs';
import { generalMidiSong } from '../web/support/midi.mjs';
import { mustExist, webBuild } from '../web/support/tool.mjs';

const [smoke = '0', runs = '3'] = process.argv.slice(2);
const allowedCores = () => fs.readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\S+)/)?.[1] ?? '?';
const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
const range = (xs, digits = 1) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)} to ${Math.max(...xs).toFixed(digits)} over ${xs.length})`;
const html = mustExist('the page', path.join(webBuild, 'wmdsplit.html'));
const seconds = smoke === '1' ? 20 : 180;
const median = (xs) => {
  const sorted = [...xs].sort((x, y) => x - y);
  const half = sorted.length >> 1;
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};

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

// A new page of `browser` at the module's test page, MUSIC.MLK open in it
// as window.music.
async function musicPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.title === 'ready');
  await page.evaluate(async (b64) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    window.music = await window.wmd.openArchive(new File([data], 'MUSIC.MLK'));
  }, fs.readFileSync(archive).toString('base64'));
  return page;
}

// A page of `browser` with MUSIC.MLK open in the module; render() renders
// entry 0 to WAVE once: the milliseconds, the WAVE's size and the music's
// duration.
async function renderer(browser, url) {
  const page = await musicPage(browser, url);
  return {
    render: () => page.evaluate(async () => {
      const t0 = performance.now();
      const size = (await window.music.render(0)).size;
      return { ms: performance.now() - t0, size, duration: window.music.entries[0].midi.duration };
    }),
    close: () => page.close(),
  };
}

// Play to sound through the module, in a fresh page of `browser`: from
// play() to the moment the first block is due at the output, on first use
// (the bank read then), after another playback, and right after and a
// second after a render of the other entry.
async function playDelays(browser, url) {
  const page = await musicPage(browser, url);
  await page.evaluate(() => {
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
      window.sounds.push(performance.now() + Math.max(0, when - this.context.currentTime) * 1000);
      return start.call(this, when, ...rest);
    };
    window.playToSound = async () => {
      window.sounds = [];
      const playback = await window.music.play(1);
      const pressed = performance.now();
      await playback.play();
      while (window.sounds.length === 0) await new Promise((resolve) => setTimeout(resolve, 5));
      playback.close();
      return window.sounds[0] - pressed;
    };
  });
  const first = await page.evaluate(() => window.playToSound());
  const again = await page.evaluate(() => window.playToSound());
  await page.evaluate(() => window.music.render(1));
  const afterRender = await page.evaluate(() => window.playToSound());
  // A second later, as a listener would press Play.
  await page.evaluate(() => window.music.render(1));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const secondAfter = await page.evaluate(() => window.playToSound());
  await page.close();
  return { first, again, afterRender, secondAfter };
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

  // Render speed through the module, in rounds: chromium's render,
  // FluidSynth's, firefox's, FluidSynth's. Each page's first render (the
  // bank read with it) is taken before the rounds and reported apart.
  let firefox = null;
  let firefoxWhy = smoke === '1' ? 'smoke run' : 'install firefox-esr';
  // Firefox is left out of the smoke run, which only keeps the script working.
  if (smoke !== '1' && fs.existsSync(process.env.FIREFOX ?? '/usr/bin/firefox-esr')) {
    try {
      firefox = await launchFirefox();
    } catch (error) {
      firefoxWhy = error.message;
    }
  }
  try {
    console.log(`  rounds on processors ${allowedCores()}, load average ${load()} at the start`);
    const browsers = [['chromium', chromium], ['firefox', firefox]].filter(([, b]) => b);
    const pages = {};
    const firsts = {};
    for (const [name, b] of browsers) {
      pages[name] = await renderer(b.browser, server.url);
      firsts[name] = await pages[name].render();
    }
    const { size, duration } = firsts.chromium;
    const audio = (size - 44) / 4 / 44100;
    const fluidRun = () => {
      if (!bank) return null;
      const long = fluidsynth(path.join(dir, 'song.mid'));
      const short = fluidsynth(path.join(dir, 'short.mid'));
      if (!long || !short) return null;
      return { whole: long.audio / (long.ms / 1000), noStart: (long.audio - short.audio) / ((long.ms - short.ms) / 1000) };
    };
    // Per browser: its renders' speeds, and its ratios to the FluidSynth
    // run after it (whole run, and without FluidSynth's start).
    const speeds = { chromium: [], firefox: [] };
    const ratios = { chromium: [], firefox: [] };
    const fluid = [];
    const fluidNoStart = [];
    for (let round = 0; round < Number(runs); round++) {
      for (const [name] of browsers) {
        const got = await pages[name].render();
        const speed = audio / (got.ms / 1000);
        speeds[name].push(speed);
        const f = fluidRun();
        if (f) {
          fluid.push(f.whole);
          fluidNoStart.push(f.noStart);
          ratios[name].push([speed / f.whole, speed / f.noStart]);
        }
      }
    }
    console.log(`  rounds done, load average ${load()}`);
    console.log(`  render: ${duration.toFixed(1)} s of music, ${audio.toFixed(1)} s of WAVE`);
    console.log(`  chromium: first render ${firsts.chromium.ms.toFixed(0)} ms (${(audio / (firsts.chromium.ms / 1000)).toFixed(1)} x real time); later renders ${range(speeds.chromium)} x real time`);
    target('render speed, x real time (median)', median(speeds.chromium), '>=', 20, ' x');
    if (fluid.length) {
      console.log(`  FluidSynth ${spawnSync('fluidsynth', ['--version']).stdout.toString().split('\n')[0].replace(/^FluidSynth runtime version /, '')}, same file and bank: ${range(fluid)} x real time; without its start: ${range(fluidNoStart)} x`);
      const whole = ratios.chromium.map(([w]) => w);
      const noStart = ratios.chromium.map(([, n]) => n);
      console.log(`  chromium against the FluidSynth run after it, round by round: ${range(whole, 2)} (with its start), ${range(noStart, 2)} (without)`);
      target('chromium against FluidSynth (with its start, median of rounds)', median(whole), '>=', 0.8, ' x');
      target('chromium against FluidSynth (without its start, median of rounds)', median(noStart), '>=', 0.8, ' x');
    } else {
      console.log('  FluidSynth: not measured (install fluidsynth; the web build\'s bank is needed too)');
    }
    if (firefox) {
      console.log(`  firefox ${await firefox.browser.version()}: first render ${firsts.firefox.ms.toFixed(0)} ms (${(audio / (firsts.firefox.ms / 1000)).toFixed(1)} x real time); later renders ${range(speeds.firefox)} x real time`);
      if (ratios.firefox.length) console.log(`  firefox against the FluidSynth run after it: ${range(ratios.firefox.map(([w]) => w), 2)} (with its start)`);
      target('firefox render speed, x real time (median)', median(speeds.firefox), '>=', 15, ' x');
    }
    for (const page of Object.values(pages)) await page.close();

    // Play to sound through the module, in both browsers.
    for (const [name, b] of browsers) {
      const delays = [];
      for (let i = 0; i < Number(runs); i++) delays.push(await playDelays(b.browser, server.url));
      const of = (key) => `${median(delays.map((d) => d[key])).toFixed(0)} ms (runs: ${delays.map((d) => d[key].toFixed(0)).join(' ')})`;
      console.log(`  ${name}, module, Play to sound: first use ${of('first')}; after a playback ${of('again')}; right after a render ${of('afterRender')}; a second after a render ${of('secondAfter')}`);
    }

    if (firefox) {
      const zip = await zipOfWaves(firefox.browser);
      console.log(`  firefox ZIP of 4 WAVE files (${zip.music.toFixed(0)} s of music, ${zip.cores} cores): ${median(zip.times).toFixed(0)} ms, ${(zip.music / (median(zip.times) / 1000)).toFixed(1)} x real time`);
    } else {
      console.log(`  firefox: not measured (${firefoxWhy})`);
    }
  } finally {
    await firefox?.close();
  }

  const zip = await zipOfWaves(chromium.browser);
  console.log(`  ZIP of 4 WAVE files (${zip.music.toFixed(0)} s of music, ${zip.cores} cores): ${median(zip.times).toFixed(0)} ms, ${(zip.music / (median(zip.times) / 1000)).toFixed(1)} x real time`);
} finally {
  await chromium.close();
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

// The ZIP of four files' WAVE (renderAll) in the module's test page, after
// a first one (workers warm where they are kept).
async function zipOfWaves(browser) {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.title === 'ready');
  const zip = await page.evaluate(async (b64, n) => {
    const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const a = await window.wmd.openArchive(new File([data], 'SEVERAL.MLK'));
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
  }, fs.readFileSync(several).toString('base64'), Number(runs));
  await page.close();
  return zip;
}
