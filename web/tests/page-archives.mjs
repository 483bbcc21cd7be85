// The archives the page tests open, with what the page must show for them.
import { dat, mlk, pattern, plainWlk, signedWlk } from '../support/archives.mjs';

// A MIDI-looking entry: the bytes are copied out unchanged whatever they hold.
function midi(length, seed) {
  const out = pattern(length, seed);
  out.set([0x4d, 0x54, 0x68, 0x64], 0);
  return out;
}

// One archive of every layout. `rows` lists what its table must show: the
// output name (null: no file), and for WAVE entries bits, channels and rate;
// `records` each entry's start and length.
export function layoutCases() {
  const wave = (type, hz, length, seed) => ({ type, hz, data: pattern(length, seed) });
  const list = [
    { name: 'BGM.WLK', kind: 'wlk', layout: 'plain',
      entries: [wave(0x0000, 11025, 11025, 1), wave(0x8000, 22050, 22050, 2), wave(0x0000, 11025, 0, 0), wave(0x4000, 8000, 8000, 3)],
      rows: [['BGM000.wav', 8, 1, 11025], ['BGM001.wav', 16, 1, 22050], [null, 8, 1, 11025], ['BGM003.wav', 8, 2, 8000]] },
    { name: 'se.wlk', kind: 'wlk', layout: 'signed',
      entries: [wave(0xa0ff, 44100, 17640, 4), wave(0x4001, 16000, 4001, 5)],
      rows: [['se000.wav', 16, 1, 44100], ['se001.wav', 8, 1, 16000]] },
    { name: 'VOICES.WLK', kind: 'wlk', layout: 'extended',
      entries: [wave(0x81ff, 11025, 2205, 6), wave(0x0000, 22050, 0, 0), wave(0xc000, 22050, 333, 7)],
      rows: [['VOICE000.wav', 16, 1, 11025], [null, 8, 1, 22050], ['VOICE002.wav', 8, 1, 22050]] },
    { name: 'SONG.MLK', kind: 'mlk', layout: null,
      entries: [{ data: midi(300, 8) }, { data: new Uint8Array(0) }, { data: midi(77, 9) }],
      rows: [['SONG000.mid'], ['SONG001.mid'], ['SONG002.mid']] },
    // The last entry claims 100 bytes more than the archive holds.
    { name: 'SOUNDS.DAT', kind: 'dat', layout: null,
      entries: [{ data: pattern(4410, 10) }, { data: new Uint8Array(0) }, { data: pattern(1001, 12), length: 1101 }],
      rows: [['SOUND000.wav', 16, 1, 11025], ['SOUND001.wav', 16, 1, 11025], ['SOUND002.wav', 16, 1, 11025]] },
    { name: 'TUNE.MLK', kind: 'mlk', layout: null, entries: [{ data: midi(64, 13) }], rows: [['TUNE.mid']] },
  ];
  const builders = { plain: plainWlk, signed: signedWlk, extended: (e) => signedWlk(e, { extended: true }), mlk, dat };
  return list.map((c) => {
    const { bytes, starts } = builders[c.layout ?? c.kind](c.entries);
    const records = c.entries.map((e, i) => ({ start: starts[i], length: e.length ?? e.data.length }));
    return { ...c, bytes, records };
  });
}

// The archive the editing tests change, in chromium and in Firefox: a plain
// WLK of a 22050 Hz 16-bit mono entry, an 11025 Hz 8-bit mono one and a
// 22050 Hz 8-bit stereo one.
export const editArchive = {
  name: 'BGM.WLK',
  bytes: plainWlk([
    { data: pattern(4000, 1), type: 0x8000, hz: 22050 },
    { data: pattern(3000, 2), type: 0x0000, hz: 11025 },
    { data: pattern(2000, 3), type: 0x4000, hz: 22050 },
  ]).bytes,
};
