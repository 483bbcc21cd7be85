// The DOSBox-X half of tests/dos/run-in-dosbox:
//   node client.mjs MACHINE ROOT SCRATCH
// sends the trees ROOT (drive C:) and SCRATCH (drive Y:, with RUN.BAT) to
// the server at $WMDSPLIT_DOSBOX_X_SOCKET, which runs Y:\RUN.BAT in DOSBox-X
// on MACHINE (svga_s3 or pc98) until it has written Y:\STATUS.TXT, and
// brings back what changed: new and changed files are written, files the
// run removed are removed, new directories made. DOSBox-X's drive lives in
// memory; the files are read and written here, as the user this runs as,
// so a file that user may not read is not on the drive at all.
// WMDSPLIT_DOS_TYPE_AFTER=NAME types the keys once the file NAME is in the
// working directory, rather than as the program starts.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { frame, readAll, unframe } from './frame.mjs';

const [machine, root, scratch] = process.argv.slice(2);
const socket = process.env.WMDSPLIT_DOSBOX_X_SOCKET;
if (!socket) {
  console.error('run-in-dosbox: WMDSPLIT_DOSBOX_X_SOCKET names no server (tests/dos/dosbox-x/server.mjs)');
  process.exit(125);
}

// Every readable file (path below `dir`, bytes) and every directory.
function readTree(dir) {
  const files = new Map();
  const dirs = [];
  const visit = (rel) => {
    for (const entry of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
      const p = rel ? `${rel}/${entry.name}` : entry.name;
      const full = path.join(dir, p);
      let stat;
      try {
        stat = fs.statSync(full);
      } catch {
        continue;
      }
      if (stat.isDirectory()) {
        dirs.push(p);
        try {
          visit(p);
        } catch {
          // A directory this user may not list holds nothing the run can see.
        }
      } else if (stat.isFile()) {
        try {
          files.set(p, fs.readFileSync(full));
        } catch {
          // Not readable by this user: not on the drive.
        }
      }
    }
  };
  visit('');
  return { files, dirs };
}

const drives = { C: { dir: root, ...readTree(root) }, Y: { dir: scratch, ...readTree(scratch) } };
const files = [];
const given = [];
const autoexec = [];
for (const [letter, drive] of Object.entries(drives)) {
  for (const [p, bytes] of drive.files) {
    files.push({ path: `${letter}/${p}` });
    given.push(bytes);
  }
}
// The package makes a directory only for a file in it: every directory
// comes in a ZIP archive of directories alone, which it unpacks first.
const dirs = Object.entries(drives).flatMap(([letter, drive]) => [letter, ...drive.dirs.map((d) => `${letter}/${d}`)]);
autoexec.push('@ECHO OFF', 'MOUNT C ./C >NUL', 'MOUNT Y ./Y >NUL');
// The same tree as a second drive, where run-in-dosbox asks for one.
const alias = process.env.WMDSPLIT_DOS_ALIAS;
if (alias && alias !== 'C') autoexec.push(`MOUNT ${alias} ./C >NUL`);
// No EXIT: the drive is read back from the emulator after the batch.
autoexec.push('CALL Y:\\RUN.BAT');

// A ZIP archive (stored, no data) of the directories `names`.
function directoryZip(names) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const dir of names) {
    const name = Buffer.from(`${dir}/`, 'utf8');
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4); // version needed
    local.writeUInt16LE(0x21, 12); // 1 January 1980
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4); // version made by
    central.writeUInt16LE(20, 6); // version needed
    central.writeUInt16LE(0x21, 14);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(0x10, 38); // a directory
    central.writeUInt32LE(offset, 42);
    locals.push(local, name);
    centrals.push(central, name);
    offset += local.length + name.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(names.length, 8);
  end.writeUInt16LE(names.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// Standard input typed at the console, where run-in-dosbox asks for that.
const typed = process.env.WMDSPLIT_DOS_TYPE ? drives.Y.files.get('IN.TXT').toString('latin1') : '';
const after = process.env.WMDSPLIT_DOS_TYPE_AFTER;
const here = path.relative(root, fs.realpathSync(process.cwd())).split(path.sep).filter(Boolean);
const typeAfter = after ? ['C', ...here, after].join('/') : undefined;
const request = frame({ machine, autoexec, dirs: directoryZip(dirs).toString('base64'), typed, typeAfter,
                        files, until: 'Y/STATUS.TXT', timeoutMs: 60000 }, given);
const answer = await new Promise((resolve, reject) => {
  const req = http.request({ socketPath: socket, method: 'POST', path: '/run' }, (res) => {
    readAll(res).then((body) => {
      if (res.statusCode === 200) resolve(unframe(body));
      else reject(new Error(body.toString('utf8')));
    }, reject);
  });
  req.on('error', reject);
  for (const part of request) req.write(part);
  req.end();
}).catch((error) => {
  console.error(`run-in-dosbox: DOSBox-X gave no answer: ${error.message}`);
  process.exit(125);
});

// What the run left, drive by drive: the files it did not leave as they
// were come with their bytes.
const parts = answer.parts.values();
const changed = new Map(answer.header.files.map((f) => [f.path, f.same ? null : parts.next().value]));
for (const [letter, drive] of Object.entries(drives)) {
  const prefix = `${letter}/`;
  for (const d of answer.header.dirs) {
    if (d.startsWith(prefix)) fs.mkdirSync(path.join(drive.dir, d.slice(prefix.length)), { recursive: true });
  }
  const left = new Set();
  for (const [whole, bytes] of changed) {
    if (!whole.startsWith(prefix)) continue;
    const p = whole.slice(prefix.length);
    left.add(p);
    if (bytes && !drive.files.get(p)?.equals(bytes)) fs.writeFileSync(path.join(drive.dir, p), bytes);
  }
  for (const p of drive.files.keys()) {
    if (!left.has(p)) fs.rmSync(path.join(drive.dir, p), { force: true });
  }
}
