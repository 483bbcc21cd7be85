// The console tool in argument mode on an archive, in a directory of its
// own: what it printed, its exit status, and every file it wrote there, by
// name and in the byte order of the names.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const toolPath = process.env.WMDSPLIT_BIN ?? path.join(repo, 'build/default/wmdsplit');
export const webBuild = process.env.WMDSPLIT_WEB_BUILD ?? path.join(repo, 'build/web');

export function mustExist(what, file) {
  if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file} (build it first)`);
  return file;
}

// archive is { name, bytes }, written into a fresh directory, or { path },
// a file that stays where it is (linked into one: it may be too big to
// copy); the directory goes once the files are read.
export function runTool(archive) {
  mustExist('the console tool', toolPath);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wmdsplit-tool-'));
  try {
    const name = archive.name ?? path.basename(archive.path);
    const file = path.join(dir, name);
    if (archive.path) fs.symlinkSync(path.resolve(archive.path), file);
    else fs.writeFileSync(file, archive.bytes);
    const r = spawnSync(toolPath, [file], { stdio: ['ignore', 'pipe', 'pipe'] });
    // Names are read as bytes: one cut inside a character is no text, and
    // such files are known by the byte order of their names alone.
    const itself = Buffer.from(name);
    const written = fs.readdirSync(dir, { encoding: 'buffer' }).filter((n) => !n.equals(itself))
      .sort(Buffer.compare).map((n) => [n.toString(), fs.readFileSync(Buffer.concat([Buffer.from(`${dir}/`), n]))]);
    const files = new Map([...written].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    const inNameOrder = written.map(([, bytes]) => bytes);
    return {
      status: r.status,
      stdout: new TextDecoder('shift_jis').decode(r.stdout),
      stderr: r.stderr.toString(),
      files,
      inNameOrder,
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Every file the console tool writes for the archive, which it must split.
export function toolFiles(archive) {
  const run = runTool(archive);
  if (run.status !== 0) throw new Error(`wmdsplit ${archive.name ?? archive.path} ended with ${run.status}: ${run.stdout}`);
  return run.files;
}
