// An open archive as the module gives it: its kind, layout and entries,
// and the files the tool writes for them (extract, extractFiles,
// extractAll), with its MIDI entries played and rendered (render,
// renderAll, play). The engine's workers read it; it holds none itself.
import { extractEntries } from '../engine/batches.js';
import { extractEntry, zipFiles } from '../engine/engine-workers.js';
import * as midi from '../midi/index.js';

export class Archive {
  #closed = false;
  #source;

  // source: what the engine's workers know the archive by; info: what the
  // engine read of it.
  constructor(source, info) {
    this.#source = source;
    this.kind = info.kind;
    this.layout = info.layout;
    this.count = info.count;
    this.entries = info.entries;
  }

  // Bytes of WebAssembly memory the engine had after its last request.
  get engineMemory() {
    return this.#source.memory;
  }

  // The file of one entry, as a Blob (audio/wav or audio/midi).
  async extract(index) {
    this.#live();
    return extractEntry(this.#source, index);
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
    const files = await extractEntries(this.#source, this.entries, options);
    return files.map(({ index, blob, crc }) => ({ name: this.entries[index].name, blob, crc }));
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

  // Later requests fail; the archive holds no worker to end.
  close() {
    this.#closed = true;
  }

  #live() {
    if (this.#closed) throw new Error('wmdsplit archive closed');
  }
}
