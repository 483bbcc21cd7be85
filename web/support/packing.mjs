// WAVE files for the pack tests, and the console's wmdpack run on files
// written to a directory of their own: what it wrote, or why it refused.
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
