// WAVE files for the pack tests (a tone among them, and its pitch and level
// measured back), and the console's wmdpack run on files written to a
// directory of their own: what it wrote, or why it refused.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { mustExist, toolPath } from './tool.mjs';

export const packPath = process.env.WMDPACK_BIN ?? path.join(path.dirname(toolPath), 'wmdpack');

// A PCM WAVE file: the fmt chunk's fields one by one, then the data chunk;
// a LIST chunk ahead of fmt when asked, for a reader that must skip it.
export function wave({ rate, channels, bits, data, list = false }) {
  const chunks = [];
  const chunk = (id, body) => {
    const head = Buffer.alloc(8);
    head.write(id, 0, 'latin1');
    head.writeUInt32LE(body.length, 4);
    chunks.push(head, Buffer.from(body));
    if (body.length % 2) chunks.push(Buffer.alloc(1));
  };
  if (list) chunk('LIST', Buffer.from('INFOISFT\x04\x00\x00\x00test', 'latin1'));
  const fmt = Buffer.alloc(16);
  const align = channels * (bits / 8);
  fmt.writeUInt16LE(1, 0);
  fmt.writeUInt16LE(channels, 2);
  fmt.writeUInt32LE(rate, 4);
  fmt.writeUInt32LE(rate * align, 8);
  fmt.writeUInt16LE(align, 12);
  fmt.writeUInt16LE(bits, 14);
  chunk('fmt ', fmt);
  chunk('data', data);
  const body = Buffer.concat(chunks);
  const riff = Buffer.alloc(12);
  riff.write('RIFF', 0, 'latin1');
  riff.writeUInt32LE(body.length + 4, 4);
  riff.write('WAVE', 8, 'latin1');
  return Buffer.concat([riff, body]);
}

// A sine of hz at rate, 16-bit, the same in every channel, at amplitude.
export function tone({ hz = 1000, rate = 44100, channels = 2, seconds = 1, amplitude = 0.5 }) {
  const frames = Math.round(rate * seconds);
  const data = Buffer.alloc(frames * channels * 2);
  for (let i = 0; i < frames; i++) {
    const v = Math.round(amplitude * 32767 * Math.sin((2 * Math.PI * hz * i) / rate));
    for (let c = 0; c < channels; c++) data.writeInt16LE(v, (i * channels + c) * 2);
  }
  return wave({ rate, channels, bits: 16, data });
}

// The first channel of a 16-bit WAVE file's data (after its 44-byte header), as numbers from -1 to 1.
export function samples(file) {
  const channels = file.readUInt16LE(22);
  const out = [];
  for (let at = 44; at + 2 <= file.length; at += 2 * channels) out.push(file.readInt16LE(at) / 32768);
  return { rate: file.readUInt32LE(24), channels, bits: file.readUInt16LE(34), values: out };
}

// The pitch by rising zero crossings, and the level (RMS, in dB), of the
// middle of a signal: its ends hold the resampler's ramps.
export function pitchAndLevel(values, rate) {
  const part = values.slice(Math.floor(values.length * 0.1), Math.floor(values.length * 0.9));
  const rises = [];
  for (let i = 1; i < part.length; i++) {
    if (part[i - 1] < 0 && part[i] >= 0) rises.push(i - 1 + part[i - 1] / (part[i - 1] - part[i]));
  }
  const hz = ((rises.length - 1) * rate) / (rises.at(-1) - rises[0]);
  const rms = Math.sqrt(part.reduce((s, v) => s + v * v, 0) / part.length);
  return { hz, db: 20 * Math.log10(rms) };
}

// A tone's WAVE source converted into an entry of rate (16-bit mono), as
// the file wmdsplit writes for it: its format and length, its pitch within
// 1 % of 1 kHz, its level within 0.5 dB of the source's.
export function assertToneKept(file, source, { rate }) {
  const got = samples(file);
  const from = samples(source);
  assert.deepEqual([got.rate, got.channels, got.bits], [rate, 1, 16]);
  const frames = (from.values.length * rate) / from.rate;
  assert.ok(Math.abs(got.values.length - frames) <= 1, `${got.values.length} frames`);
  const heard = pitchAndLevel(got.values, got.rate);
  const original = pitchAndLevel(from.values, from.rate);
  assert.ok(Math.abs(heard.hz - 1000) <= 10, `${heard.hz} Hz`);
  assert.ok(Math.abs(heard.db - original.db) <= 0.5, `${heard.db} dB against ${original.db} dB`);
}

// wmdpack with args, where each { name, bytes } among them is first written
// into the run's directory and passed by its path; out is the name of the
// archive it writes there. Gives { status, stderr, bytes } (bytes: null
// when it wrote nothing).
export function runPack(args, out) {
  mustExist('wmdpack', packPath);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdpack-test-'));
  try {
    const argv = args.map((a) => {
      if (typeof a === 'string') return a;
      const file = path.join(dir, a.name);
      fs.writeFileSync(file, a.bytes);
      return a.prefix ? `${a.prefix}${file}` : file;
    });
    const target = path.join(dir, out);
    const r = spawnSync(packPath, [...argv, '-o', target], { stdio: ['ignore', 'pipe', 'pipe'] });
    return { status: r.status, stderr: r.stderr.toString(), bytes: fs.existsSync(target) ? fs.readFileSync(target) : null };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The archive wmdpack writes from args (as runPack's), failing on a refusal.
export function packed(args, out) {
  const r = runPack(args, out);
  assert.equal(r.status, 0, r.stderr);
  return r.bytes;
}
