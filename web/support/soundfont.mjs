// A small SoundFont 2 bank built from the format: one 16-bit sample (a
// square wave of `cycles` periods, looped unless the sample mode says
// otherwise), one instrument over every key, and one preset of it for each
// program number asked for, in bank 0 and as the drum kit (bank 128).

const ascii = (s, size = s.length) => {
  const out = new Uint8Array(size);
  for (let i = 0; i < Math.min(s.length, size); i++) out[i] = s.charCodeAt(i);
  return out;
};

function concat(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function chunk(id, body) {
  const pad = body.length & 1 ? [new Uint8Array(1)] : [];
  const head = new Uint8Array(8);
  head.set(ascii(id), 0);
  new DataView(head.buffer).setUint32(4, body.length, true);
  return concat([head, body, ...pad]);
}

const list = (type, parts) => chunk('LIST', concat([ascii(type), ...parts]));

// Little-endian records, field by field: [bytes, value] pairs.
function record(fields) {
  const size = fields.reduce((n, [w]) => n + w, 0);
  const view = new DataView(new ArrayBuffer(size));
  let at = 0;
  for (const [w, v] of fields) {
    if (w === 1) view.setUint8(at, v);
    else if (w === 2) view.setUint16(at, v & 0xffff, true);
    else view.setUint32(at, v >>> 0, true);
    at += w;
  }
  return new Uint8Array(view.buffer);
}

const GEN_KEY_RANGE = 43;
const GEN_INSTRUMENT = 41;
const GEN_SAMPLE_MODES = 54;
const GEN_SAMPLE_ID = 53;
const GEN_RELEASE_VOL_ENV = 38;

export function squareWaveBank({ name = 'Test Square Bank', programs = [0], period = 100, cycles = 40, sampleMode = 1 } = {}) {
  const frames = period * cycles;
  const samples = new Int16Array(frames + 46);
  for (let i = 0; i < frames; i++) samples[i] = (i % period) < period / 2 ? 12000 : -12000;
  const smpl = new Uint8Array(samples.buffer);

  const info = list('INFO', [
    chunk('ifil', record([[2, 2], [2, 1]])),
    chunk('isng', ascii('EMU8000\0')),
    chunk('INAM', ascii(`${name}\0`)),
    chunk('ICOP', ascii('made by the wmdsplit tests\0')),
  ]);
  const sdta = list('sdta', [chunk('smpl', smpl)]);

  const presets = [];
  for (const p of programs) presets.push([p, 0], [0, 128]);
  const phdr = concat([
    ...presets.map(([program, bank], i) => concat([ascii(`P${program}/${bank}`, 20), record([[2, program], [2, bank], [2, i], [4, 0], [4, 0], [4, 0]])])),
    concat([ascii('EOP', 20), record([[2, 0], [2, 0], [2, presets.length], [4, 0], [4, 0], [4, 0]])]),
  ]);
  // One bag a preset, each with one generator: the instrument.
  const pbag = concat([...presets.map((_, i) => record([[2, i], [2, 0]])), record([[2, presets.length], [2, 0]])]);
  const pmod = new Uint8Array(10);
  const pgen = concat([...presets.map(() => record([[2, GEN_INSTRUMENT], [2, 0]])), record([[2, 0], [2, 0]])]);
  const inst = concat([concat([ascii('Square', 20), record([[2, 0]])]), concat([ascii('EOI', 20), record([[2, 1]])])]);
  const igens = [[GEN_KEY_RANGE, 0 | (127 << 8)], [GEN_RELEASE_VOL_ENV, 0xf448 /* about 0.2 s */], [GEN_SAMPLE_MODES, sampleMode], [GEN_SAMPLE_ID, 0]];
  const ibag = concat([record([[2, 0], [2, 0]]), record([[2, igens.length], [2, 0]])]);
  const imod = new Uint8Array(10);
  const igen = concat([...igens.map(([g, v]) => record([[2, g], [2, v]])), record([[2, 0], [2, 0]])]);
  // 44100 Hz, a period of `period` frames: its root key is the nearest one.
  const hz = 44100 / period;
  const key = Math.round(69 + 12 * Math.log2(hz / 440));
  const shdr = concat([
    concat([ascii('Square', 20), record([[4, 0], [4, frames], [4, 0], [4, frames], [4, 44100], [1, key], [1, 0], [2, 0], [2, 1]])]),
    concat([ascii('EOS', 20), record([[4, 0], [4, 0], [4, 0], [4, 0], [4, 0], [1, 0], [1, 0], [2, 0], [2, 0]])]),
  ]);
  const pdta = list('pdta', [
    chunk('phdr', phdr), chunk('pbag', pbag), chunk('pmod', pmod), chunk('pgen', pgen),
    chunk('inst', inst), chunk('ibag', ibag), chunk('imod', imod), chunk('igen', igen), chunk('shdr', shdr),
  ]);
  const body = concat([ascii('sfbk'), info, sdta, pdta]);
  return chunk('RIFF', body);
}
