// The module's side of the synthesizer: its workers, started only when a
// MIDI entry is first played or rendered, and the sound bank they use (the
// built-in one, or one of the user's own).
// They are workers of the module's one pool, under its limit with the
// engine's.
import { Channel } from '../workers/channel.js';
import { errorFrom } from '../workers/messages.js';
import { pool } from '../workers/shared-pool.js';
import { BankError, MidiError } from './errors.js';
import { SYNTH_OPERATIONS } from './synth-operations.js';

let setup = null;          // { workerSource, builtInBank: () => Blob, builtInInfo }
let workerUrl = null;
let bank = null;           // { blob, info, checked }
let version = 0;           // goes up with every change of bank
let player = null;         // the worker of live playback, while a playback is open
let playerTaken = null;    // the promise of it
let listeners = 0;         // playbacks open on it
// Render workers kept idle in the pool for the next renders, their bank
// already read; more would hold a decoded bank each for nothing.
const IDLE_WORKERS = 2;
// The worker's errors, made again of their own classes.
const ERRORS = { BankError, MidiError };
// Firefox renders 1.4 to 1.7 times slower in a worker that has rendered
// before, the bank's reading included (figures in bench/RESULTS.md): there
// a render worker serves one render and ends.
const ONE_RENDER_A_WORKER = /\bFirefox\//.test(globalThis.navigator?.userAgent ?? '');

pool.define('synth', () => new SynthWorker());
// A place in the pool for a worker made by hand (a bank's check).
pool.define('place', () => ({ stop() {} }));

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

// One synthesizer worker with the bank that was current when it started;
// streams: what takes each live stream's blocks, by the stream's number.
class SynthWorker extends Channel {
  constructor(chosen = current()) {
    workerUrl ??= URL.createObjectURL(new Blob([setup.workerSource], { type: 'text/javascript' }));
    super(workerUrl, 'synthesizer', SYNTH_OPERATIONS, {
      errors: ERRORS,
      onEvent: (event, args) => this.#event(event, args),
    });
    this.version = version;
    this.streams = new Map();
    this.ready = this.call.bank({ blob: chosen.blob ?? setup.builtInBank() }).then((info) => {
      chosen.checked = true;
      return info;
    }, (error) => {
      // A remembered bank that turns out no bank: back to the built-in one.
      if (bank === chosen && chosen.blob) useBuiltInSoundBank();
      throw error;
    });
    this.ready.catch(() => {});
  }

  #event(event, { stream, chunk, error }) {
    const take = this.streams.get(stream);
    if (event === 'block') take?.(chunk, null);
    else take?.(null, errorFrom(error, ERRORS));
  }

  stop(reason) {
    super.stop(reason);
    // A stream that plays on it hears the end as a failure.
    for (const take of this.streams.values()) take(null, reason);
    this.streams.clear();
  }
}

// A synthesizer worker of the pool with the bank in use.
async function synthWorker() {
  for (;;) {
    const worker = await pool.acquire('synth');
    if (worker.version === version && !worker.stopped) return worker;
    worker.stop(new Error('sound bank changed'));
    pool.discard(worker);
  }
}

// A worker done with: idle in the pool while few are, else ended.
function giveBack(worker, rendered = false) {
  const spent = rendered && ONE_RENDER_A_WORKER;
  if (!worker.stopped && (pool.idleCount('synth') >= IDLE_WORKERS || spent)) {
    worker.stop(new Error('not needed'));
  }
  if (worker.stopped) pool.discard(worker); else pool.release(worker);
  // A fresh worker in its place reads the bank now, so that the next Play
  // or render does not wait for it.
  if (spent && pool.idleCount('synth') === 0) pool.startIdle('synth');
}

// The worker of live playback, shared by the open playbacks and taken from
// the pool while one is open. A playback calls this with joined false the
// first time, and leavePlayer() once when it closes.
export async function playerWorker(joined = false) {
  if (!joined) listeners++;
  if (player && (player.version !== version || player.stopped)) {
    retire(player);
    player = null;
    playerTaken = null;
  }
  playerTaken ??= takePlayer();
  const worker = await playerTaken;
  await worker.ready;
  return worker;
}

function takePlayer() {
  const taking = synthWorker().then((worker) => {
    // The bank changed while it came: of no use, and another is on its way.
    if (playerTaken !== taking) {
      retire(worker);
      return (playerTaken ??= takePlayer());
    }
    player = worker;
    // Every playback closed while it came: back to the pool.
    if (listeners === 0) leavePlayer();
    return worker;
  });
  return taking;
}

function retire(worker) {
  if (!worker.stopped) worker.stop(new Error('sound bank changed'));
  pool.discard(worker);
}

// A playback closed: the last one gives the worker back to the pool.
export function leavePlayer() {
  listeners = Math.max(0, listeners - 1);
  if (listeners > 0 || !player) return;
  const worker = player;
  player = null;
  playerTaken = null;
  giveBack(worker);
}

// Renders one MIDI file (bytes) to a WAVE Blob in a worker of the pool
// taken for the time: cancelling ends that worker alone.
export async function renderMidi(bytes, { sampleRate, loops, signal, onProgress }) {
  signal?.throwIfAborted();
  const worker = await synthWorker();
  const cancel = () => worker.stop(signal.reason ?? new DOMException('The operation was aborted.', 'AbortError'));
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    signal?.throwIfAborted();
    await worker.ready;
    const copy = bytes.slice();
    return await worker.call.render({ midi: copy.buffer, sampleRate, loops }, onProgress, [copy.buffer]);
  } catch (error) {
    worker.stop(error);
    throw error;
  } finally {
    signal?.removeEventListener('abort', cancel);
    giveBack(worker, true);
  }
}

function dropWorkers() {
  version++;
  // A playback of the old bank just stops; it is no failure.
  if (player) {
    player.streams.clear();
    retire(player);
    player = null;
    playerTaken = null;
  }
  pool.dropIdle('synth', new Error('sound bank changed'));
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
    // The check's worker takes a place in the pool like any other.
    const place = await pool.acquire('place');
    const probe = new SynthWorker({ blob: file, info, checked: false });
    try {
      const found = await probe.ready;
      info = { ...info, name: found.name || fileName, copyright: found.copyright };
    } catch (error) {
      throw error instanceof BankError ? error : new BankError(error?.message ?? String(error));
    } finally {
      probe.stop(new Error('checked'));
      pool.discard(place);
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
