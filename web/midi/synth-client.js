// The module's side of the synthesizer: its workers, started only when a
// MIDI entry is first played or rendered, and the sound bank they use (the
// built-in one, or one of the user's own).
import { BankError, MidiError } from './errors.js';

let setup = null;          // { workerSource, builtInBank: () => Blob, builtInInfo }
let workerUrl = null;
let bank = null;           // { blob, info, checked }
let version = 0;           // goes up with every change of bank
let player = null;         // the worker of live playback
const idle = [];           // render workers free for the next render
// Render workers kept for the next renders, their bank already read.
const IDLE_WORKERS = 2;

export function configureSynth(options) {
  setup = options;
}

function builtIn() {
  return { blob: null, info: { ...setup.builtInInfo, builtIn: true }, checked: true };
}

function current() {
  bank ??= builtIn();
  return bank;
}

function errorFrom({ name, code, message }) {
  if (name === 'MidiError') return new MidiError(code, message);
  if (name === 'BankError') return new BankError(message);
  const error = new Error(message);
  error.name = name;
  return error;
}

// One synthesizer worker with the bank that was current when it started.
class SynthWorker {
  constructor(chosen = current()) {
    workerUrl ??= URL.createObjectURL(new Blob([setup.workerSource], { type: 'text/javascript' }));
    this.worker = new Worker(workerUrl);
    this.version = version;
    this.waiting = new Map();
    this.streams = new Map();
    this.next = 1;
    this.worker.onmessage = ({ data }) => this.#answer(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.stop(new Error(`synthesizer failed: ${event.message ?? 'worker error'}`));
    };
    this.ready = this.request({ op: 'bank', blob: chosen.blob ?? setup.builtInBank() }).then((info) => {
      chosen.checked = true;
      return info;
    }, (error) => {
      // A remembered bank that turns out no bank: back to the built-in one.
      if (bank === chosen && chosen.blob) useBuiltInSoundBank();
      throw error;
    });
    this.ready.catch(() => {});
  }

  request(message, onProgress, transfer = []) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, onProgress });
      this.worker.postMessage({ ...message, id }, transfer);
    });
  }

  post(message, transfer = []) {
    this.worker.postMessage(message, transfer);
  }

  #answer(data) {
    if (data.stream !== undefined) {
      this.streams.get(data.stream)?.(data.chunk, data.failure && errorFrom(data.failure));
      return;
    }
    const request = this.waiting.get(data.id);
    if (!request) return;
    if (data.progress) {
      request.onProgress?.(data.progress);
      return;
    }
    this.waiting.delete(data.id);
    if (data.error) request.reject(errorFrom(data.error));
    else request.resolve(data.result);
  }

  stop(reason) {
    this.worker.terminate();
    for (const request of this.waiting.values()) request.reject(reason);
    this.waiting.clear();
    // A stream that plays on it hears the end as a failure.
    for (const take of this.streams.values()) take(null, reason);
    this.streams.clear();
    this.stopped = true;
  }
}

// The worker of live playback, started on first use and kept while the
// bank stays the same.
export async function playerWorker() {
  if (!player || player.version !== version || player.stopped) {
    player?.stop(new Error('sound bank changed'));
    player = new SynthWorker();
  }
  const worker = player;
  await worker.ready;
  return worker;
}

// Renders one MIDI file (bytes) to a WAVE Blob in a worker of its own for
// the time: cancelling ends that worker alone.
export async function renderMidi(bytes, { sampleRate, loops, signal, onProgress }) {
  signal?.throwIfAborted();
  let worker = idle.pop();
  while (worker && worker.version !== version) {
    worker.stop(new Error('sound bank changed'));
    worker = idle.pop();
  }
  worker ??= new SynthWorker();
  const cancel = () => worker.stop(signal.reason ?? new DOMException('The operation was aborted.', 'AbortError'));
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    await worker.ready;
    const copy = bytes.slice();
    const wave = await worker.request({ op: 'render', midi: copy.buffer, sampleRate, loops }, onProgress, [copy.buffer]);
    if (!worker.stopped && idle.length < IDLE_WORKERS) idle.push(worker);
    else if (!worker.stopped) worker.stop(new Error('not needed'));
    return wave;
  } catch (error) {
    worker.stop(error);
    throw error;
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
}

function dropWorkers() {
  version++;
  // A playback of the old bank just stops; it is no failure.
  player?.streams.clear();
  player?.stop(new Error('sound bank changed'));
  player = null;
  for (const worker of idle.splice(0)) worker.stop(new Error('sound bank changed'));
}

// The bank in use: { builtIn, name, copyright, licence?, fileName? }.
export function soundBankInUse() {
  return { ...current().info };
}

// Makes the user's .sf2, .sf3 or .dls file the bank in use. It is read in
// full first (check: false leaves that to the first use, for a bank that
// was checked on an earlier visit); one that is no bank is refused with a
// BankError and the bank in use stays.
export async function useSoundBank(file, { check = true, name, fileName: givenName } = {}) {
  if (!(file instanceof Blob)) throw new TypeError('useSoundBank needs a File or Blob');
  const fileName = givenName ?? (typeof file.name === 'string' ? file.name : (name ?? 'sound bank'));
  let info = { builtIn: false, name: name ?? fileName, copyright: '', fileName };
  if (check) {
    const probe = new SynthWorker({ blob: file, info, checked: false });
    try {
      const found = await probe.ready;
      info = { ...info, name: found.name || fileName, copyright: found.copyright };
    } catch (error) {
      throw error instanceof BankError ? error : new BankError(error?.message ?? String(error));
    } finally {
      probe.stop(new Error('checked'));
    }
  }
  dropWorkers();
  bank = { blob: file, info, checked: check };
  return { ...info };
}

export function useBuiltInSoundBank() {
  dropWorkers();
  bank = builtIn();
  return { ...bank.info };
}

export { BankError, MidiError };
