// wmdsplit's engine for pages and scripts: openArchive(file) lists an
// archive the way the console tool reads it, and its extract() and
// extractAll() give the very files the tool writes in argument mode. The
// work runs in Web Workers that read the File a slice at a time.
import { createArchiveOn, openFile, zipFiles } from '../engine/engine-workers.js';
import * as midi from '../midi/index.js';
import { Archive } from './archive.js';

export {
  BankError, checkWaveSize, MidiError, soundBankInUse, useBuiltInSoundBank, useSoundBank, waveZipMembers,
} from '../midi/index.js';
export { fileBytes } from '../engine/file-bytes.js';

// Opens file (a File, or a Blob with a name) as the tool opens its argument:
// its name decides the kind. Rejects with the tool's own message. An MLK
// archive's MIDI facts are in its entries when it resolves, unless
// midiFacts is 'later': then it resolves with the directory alone and
// archive.midiFacts resolves once they are in.
export async function openArchive(file, { midiFacts = 'now' } = {}) {
  if (!(file instanceof Blob) || typeof file.name !== 'string') {
    throw new TypeError('openArchive needs a File');
  }
  const opened = await openFile(file);
  const archive = new Archive(opened.source, opened.info);
  archive.midiFacts = opened.midiFacts.then((found) => {
    if (found) midi.addMidiFacts(archive, found);
  });
  if (midiFacts !== 'later') await archive.midiFacts;
  else archive.midiFacts.catch(() => {});
  return archive;
}

// A ZIP, stored uncompressed, of files ({name, blob, crc}, as extractFiles
// gives them, or {name, bytes, crc}; a name may hold folders:
// "BGM.WLK/BGM000.wav"). A file without its crc is read for it.
export function makeZip(members) {
  return zipFiles(members);
}

// The files of every entry of several open archives (see Archive.filesOf).
export function extractFilesOf(archives, options) {
  return Archive.filesOf(archives, options);
}

// A new archive of the kind its name says (as the tool decides it), holding
// the WAVE (WLK, DAT) or MIDI (MLK) files in the order given: a File of
// that name, the bytes wmdpack writes for the same files (signed: a WLK in
// the signed layout). Rejects with an Error whose code says why.
export async function createArchive(name, files, { signed = false } = {}) {
  if (typeof name !== 'string' || name === '') throw new TypeError('createArchive needs a name');
  if (!Array.isArray(files) || files.length === 0 || !files.every((f) => f instanceof Blob)) {
    throw new TypeError('createArchive needs one or more Files or Blobs');
  }
  const blob = await createArchiveOn(name, files, signed, 'archive');
  return new File([blob], name, { type: 'application/octet-stream' });
}
