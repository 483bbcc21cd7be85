// The console tool in argument mode, run on an archive in a directory of
// its own: what it printed, its exit status, and every file it wrote there.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const toolPath = process.env.WMDSPLIT_BIN ?? path.join(repo, 'build/default/wmdsplit');
export const webBuild = process.env.WMDSPLIT_WEB_BUILD ?? path.join(repo, 'build/web');

export function mustExist(what, file) {
  if (!fs.existsSync(file)) throw new Error(`${what} is missing: ${file} (build it first)`);
  return file;
}

export function runTool(archivePath) {
  mustExist('the console tool', toolPath);
  const dir = path.dirname(archivePath);
  const before = new Set(fs.readdirSync(dir));
  const r = spawnSync(toolPath, [archivePath], { stdio: ['ignore', 'pipe', 'pipe'] });
  const files = new Map();
  for (const name of fs.readdirSync(dir).sort()) {
    if (!before.has(name)) files.set(name, fs.readFileSync(path.join(dir, name)));
  }
  return {
    status: r.status,
    stdout: new TextDecoder('shift_jis').decode(r.stdout),
    stderr: r.stderr.toString(),
    files,
  };
}
