// The console tool in argument mode on an archive, in a directory of its
// own: what it printed, its exit status, and every file it wrote there.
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
    const files = new Map();
    for (const written of fs.readdirSync(dir).sort()) {
      if (written !== name) files.set(written, fs.readFileSync(path.join(dir, written)));
    }
    return {
      status: r.status,
      stdout: new TextDecoder('shift_jis').decode(r.stdout),
      stderr: r.stderr.toString(),
      files,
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
