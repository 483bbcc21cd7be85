// The archives the module tests open, each with what the module must say
// about it that the console tool's output can't show (kind, layout, starts).
import { dat, mlk, pattern, plainWlk, signedWlk } from '../support/archives.mjs';

const GiB = 2 ** 30;
export const UNKNOWN_KIND = 'ファイル形式が判断できません。';

export const cases = [
  {
    name: 'BGM.WLK', kind: 'wlk', layout: 'plain',
    archive: () => plainWlk([
      { type: 0x8000, hz: 22050, data: pattern(1000, 1) },
      { type: 0x4000, hz: 11025, data: pattern(501, 2) },
      { type: 0x0000, hz: 8000 },  // length 0: no file, its number unused
      { type: 0x1234, hz: 44100, data: pattern(77, 3) },
    ]),
  },
  {
    // A count of 0 and 0x10 at offset 4 mark a single entry: no number.
    name: 'ONE.wlk', kind: 'wlk', layout: 'plain',
    archive: () => plainWlk([{ type: 0xa0ff, hz: 16000, data: pattern(300, 4) }], 0),
  },
  {
    name: 'SE.WLK', kind: 'wlk', layout: 'signed',
    archive: () => signedWlk([
      { type: 0x81ff, hz: 22050, data: pattern(640, 5) },
      { type: 0x4000, hz: 44100, data: pattern(33, 6) },
    ]),
  },
  {
    name: 'VOICE.WLK', kind: 'wlk', layout: 'extended',
    archive: () => signedWlk([
      { type: 0xa1ff, hz: 11025, data: pattern(128, 7) },
      { type: 0x0000, hz: 22050 },
      { type: 0x8100, hz: 8000, data: pattern(90, 8) },
    ], { extended: true }),
  },
  {
    // MLK entries of length 0 still get a file.
    name: 'MUSIC.MLK', kind: 'mlk', layout: null,
    archive: () => mlk([{ data: pattern(200, 9) }, {}, { data: pattern(50, 10) }]),
  },
  {
    name: 'x.mlk', kind: 'mlk', layout: null,
    archive: () => mlk([{ data: pattern(64, 11) }]),
  },
  {
    // A name of ten bytes or more gives its first five to the base name;
    // twelve entries reach two-digit numbers.
    name: 'VOICESET1.dat', kind: 'dat', layout: null,
    archive: () => dat(Array.from({ length: 12 }, (_, i) => ({ type: i, data: pattern(i === 4 ? 0 : 10 * i + 1, 20 + i) }))),
  },
  {
    // One entry crosses the archive's end, one lies wholly beyond it.
    name: 'PAST.DAT', kind: 'dat', layout: null,
    archive: () => dat([{ data: pattern(64, 12) }, { start: 94, length: 100 }, { start: 5000, length: 20 }]),
  },
  {
    // Sparse: 1 GiB on the file system, entries at and past its end.
    name: 'HUGE.DAT', kind: 'dat', layout: null, size: GiB,
    archive: () => dat([{ data: pattern(128, 13) }, { start: GiB - 16, length: 64 },
      { start: 0xffffff00, length: 32 }]),
  },
  { name: 'BIG.DAT', failure: UNKNOWN_KIND, archive: () => dat([{ data: pattern(4, 14) }], 1000) },
  {
    name: 'CUT.WLK', failure: UNKNOWN_KIND,
    archive: () => {
      const whole = plainWlk(Array.from({ length: 5 }, (_, i) => ({ type: 0, hz: 8000, start: 0, length: i + 1 })));
      return { bytes: whole.bytes.subarray(0, 2 + 14 * 2 + 5), starts: [] };
    },
  },
  {
    name: 'CUT.MLK', failure: UNKNOWN_KIND,
    archive: () => ({ bytes: mlk([{ data: pattern(8, 15) }, { data: pattern(8, 16) }]).bytes.subarray(0, 1 + 9 + 4), starts: [] }),
  },
  { name: 'SOUND.XYZ', failure: UNKNOWN_KIND, archive: () => mlk([{ data: pattern(8, 17) }]) },
  { name: 'EMPTY.WLK', failure: UNKNOWN_KIND, archive: () => ({ bytes: new Uint8Array(0), starts: [] }) },
];
