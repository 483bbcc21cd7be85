// Makes the page's built-in sound bank: Debian's FluidR3Mono_GM.sf3 with
// its samples decoded (by spessasynth_core) and compressed again at a lower
// Vorbis quality (by sf3convert), so that the whole page stays small.
//
//   node build-bank.mjs SOURCE.sf3 QUALITY OUT.sf3
// writes OUT.sf3 and OUT.json (the bank's name, licence and copyright).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { BasicSoundBank, SoundBankLoader, SpessaLog } from 'spessasynth_core';

const [source, quality, out] = process.argv.slice(2);
const fail = (message) => {
  console.error(`build-bank: ${message}`);
  process.exit(1);
};
if (!source || !quality || !out) fail('usage: build-bank.mjs SOURCE.sf3 QUALITY OUT.sf3');
if (!fs.existsSync(source)) fail(`${source} is missing (Debian package fluidr3mono-gm-soundfont)`);

SpessaLog.setLogLevel(false, false, false);
await BasicSoundBank.isSF3DecoderReady;
const bytes = fs.readFileSync(source);
const bank = SoundBankLoader.fromArrayBuffer(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
// Every sample decoded to PCM, for sf3convert to compress anew.
for (const sample of bank.samples) sample.setAudioData(sample.getAudioData(), sample.sampleRate);
const name = 'FluidR3Mono GM, made smaller';
bank.soundBankInfo.name = name;
bank.soundBankInfo.comment = `${bank.soundBankInfo.comment ?? ''}\nVorbis quality lowered to ${quality} for the wmdsplit page.`;

const plain = `${out}.sf2`;
fs.writeFileSync(plain, Buffer.from(bank.writeSF2({ software: 'wmdsplit build' })));
// A fixed Ogg serial number (else a random one): every build makes the
// same bank, byte for byte. No amplification: sf3convert's default of
// -1 dB would leave every sample a decibel quieter (the decoder gives
// floats, which an overshoot past full scale does not clip).
const run = spawnSync('sf3convert', ['-z', '-q', quality, '-a', '0', '-S', '1', plain, out], { stdio: ['ignore', 'ignore', 'pipe'] });
fs.rmSync(plain, { force: true });
if (run.error) fail(`sf3convert could not run (Debian package sf3convert): ${run.error.message}`);
if (run.status !== 0 || !fs.existsSync(out)) fail(`sf3convert failed: ${run.stderr.toString().slice(-500)}`);

const info = {
  name,
  source: path.basename(source),
  licence: 'MIT',
  copyright: bank.soundBankInfo.copyright,
  quality: Number(quality),
  bytes: fs.statSync(out).size,
};
fs.writeFileSync(`${out}.json`, `${JSON.stringify(info, null, 2)}\n`);
console.log(`build-bank: ${out}: ${info.bytes} bytes`);
