// An open archive as the module gives it: its kind, layout and entries,
// and the files the tool writes for them (extract, extractFiles,
// extractAll), with its MIDI entries played and rendered (render,
// renderAll, play). The engine's workers read it; it holds none itself.
import { extractArchives, extractEntries } from '../engine/batches.js';
import { extractEntry, repackArchive, zipFiles } from '../engine/engine-workers.js';
import { fileBytes } from '../engine/file-bytes.js';
import * as midi from '../midi/index.js';

// The engine's files ({ index, blob or bytes, crc }) as a ZIP's members, named.
const named = (entries, files) => files.map(({ index, ...file }) => ({ name: entries[index].name, ...file }));

export class Archive {
  #closed = false;
  #source;
  #name;
  // The replaced entries by index: { file, takeFormat }.
  #replacements = new Map();

  // source: what the engine's workers know the archive by; info: what the
  // engine read of it.
  constructor(source, info) {
    this.#source = source;
    this.#name = source.file.name;
    this.kind = info.kind;
    this.layout = info.layout;
    // The kind's facts, for deciding without its name.
    this.holdsMidi = info.holdsMidi;
    this.formatPerEntry = info.formatPerEntry;
    this.count = info.count;
    this.entries = info.entries;
  }

  // Bytes of WebAssembly memory the engine had after its last request.
  get engineMemory() {
    return this.#source.memory;
  }

  // The file of one entry, as a Blob (audio/wav or audio/midi), its bytes
  // read through first unless read is false. onProgress({ bytes,
  // totalBytes }) is called every few MiB read; aborting signal stops it.
  async extract(index, { read = true, onProgress, signal } = {}) {
    this.#live();
    const totalBytes = fileBytes(this.entries[index] ?? { length: 0 });
    const onBytes = onProgress && ((bytes) => onProgress({ bytes, totalBytes }));
    return extractEntry(this.#source, index, { read, onProgress: onBytes, signal });
  }

  // A ZIP of the files of every entry (or of the entries whose indexes are
  // given), stored uncompressed, named as the tool names them.
  async extractAll(options = {}) {
    const members = await this.extractFiles(options);
    options.signal?.throwIfAborted();
    return zipFiles(members);
  }

  // The files of every entry (or of the entries whose indexes are given),
  // in entry order, each as {name, blob, crc}: what a ZIP is made of.
  async extractFiles(options = {}) {
    this.#live();
    return named(this.entries, await extractEntries(this.#source, this.entries, options));
  }

  // The files of every entry of several archives, for one ZIP of them all:
  // for each archive, in order, what its extractFiles() gives, except that
  // the files of a small archive come as their bytes ({ name, bytes, crc }):
  // small archives are read many to a request. onProgress({ done, bytes }) counts
  // the files and bytes so far; a failure carries `archiveIndex`, the place
  // in archives of the archive it came from.
  static async filesOf(archives, { onProgress, signal } = {}) {
    archives.forEach((a) => a.#live());
    const lists = await extractArchives(archives.map((a) => ({ source: a.#source, entries: a.entries })), { onProgress, signal });
    return lists.map((files, k) => named(archives[k].entries, files));
  }

  // The WAVE file (a Blob) of a MIDI entry as the built-in or the user's
  // sound bank plays it: 44.1 kHz 16-bit stereo unless sampleRate says
  // otherwise, the loop played `loops` more times, then the release tail.
  // Rejects with a MidiError when the entry is no playable MIDI file.
  async render(index, { sampleRate, loops, signal, onProgress } = {}) {
    return midi.renderEntry(this, index, { sampleRate, loops, signal, onProgress });
  }

  // A ZIP of the WAVE files of every MIDI entry (or of those given), named
  // as their .mid files with .wav.
  async renderAll({ indexes, sampleRate, loops, signal, onProgress } = {}) {
    const members = await midi.renderEntries(this, { indexes, sampleRate, loops, signal, onProgress });
    signal?.throwIfAborted();
    this.#live();
    return zipFiles(members);
  }

  // A playback of a MIDI entry, shaped like a media element, not started.
  async play(index, { loop } = {}) {
    return midi.playEntry(this, index, { loop });
  }

  // Replaces an entry by a WAVE (WLK, DAT) or MIDI (MLK) file, as wmdpack
  // --base does: a WAVE file in the entry's format (or, with takeFormat, a
  // WLK entry taking the file's). Resolves to the entry as the saved
  // archive will hold it; rejects with an Error whose code says why, the
  // entries replaced before staying as they were.
  async replace(index, file, { takeFormat = false } = {}) {
    this.#live();
    if (!(file instanceof Blob)) throw new TypeError('replace needs a File or Blob');
    if (!Number.isInteger(index) || index < 0) throw new RangeError(`no entry ${index}`);
    const next = new Map(this.#replacements).set(index, { file, takeFormat });
    // With others replaced, this one is first checked with its own choice.
    if (next.size > 1) await this.#plan(new Map([[index, { file, takeFormat }]]), 'info');
    const made = await this.#plan(next, 'info');
    this.#replacements = next;
    return made.entries[index];
  }

  // Puts an entry back as the archive holds it; false when it was not replaced.
  restore(index) {
    return this.#replacements.delete(index);
  }

  // The entries replaced, in entry order: [{ index, file, takeFormat }].
  get replacements() {
    return [...this.#replacements].sort(([a], [b]) => a - b).map(([index, r]) => ({ index, ...r }));
  }

  // The file wmdsplit will write for an entry of the saved archive: the
  // replaced entry as it will sound.
  async extractReplaced(index) {
    this.#live();
    return this.#plan(this.#replacements, { entry: index });
  }

  // The archive with its replaced entries, as a File of the archive's own
  // name: the bytes wmdpack --base writes for the same files. The entries
  // not replaced are slices of the archive's File, never copies.
  async save() {
    this.#live();
    const blob = await this.#plan(this.#replacements, 'archive');
    return new File([blob], this.#name, { type: 'application/octet-stream' });
  }

  // One pack of the archive: --take-format applies where any replacement
  // asked for it; each was checked alone with its own choice first.
  #plan(replacements, want) {
    const list = [...replacements].sort(([a], [b]) => a - b).map(([index, { file }]) => ({ index, file }));
    const takeFormat = [...replacements.values()].some((r) => r.takeFormat);
    return repackArchive(this.#source, list, takeFormat, want);
  }

  // Later requests fail; the archive holds no worker to end.
  close() {
    this.#closed = true;
  }

  #live() {
    if (this.#closed) throw new Error('wmdsplit archive closed');
  }
}
