// Live playback of one MIDI file: the synthesizer's worker renders a little
// ahead of the listener and the blocks play back to back through Web Audio.
// Shaped like a media element (play, pause, currentTime, duration, paused,
// loop; 'play', 'pause', 'timeupdate', 'ended', 'error' events), so that a
// player can drive it as it drives an <audio> element.
import { leavePlayer, playerWorker } from './synth-client.js';

// A browser with no output device, or one that refuses sound until the
// user has done something, keeps the audio context suspended: play() waits
// this long for it to run, then says so instead of seeming to play.
const START_MS = 2000;

export class SoundBlockedError extends Error {
  constructor() {
    super('the browser did not start the sound output');
    this.name = 'SoundBlockedError';
  }
}

// How far ahead of the listener the worker renders, in seconds.
const AHEAD = 2;
// The first block is scheduled this far after it arrives.
const START_DELAY = 0.03;
const TICK_MS = 100;

let streams = 0;

export class MidiPlayback extends EventTarget {
  #bytes;
  #context = null;
  #worker = null;
  #stream = 0;
  #sources = [];
  #segments = [];  // { at, end, time }: context time, and the music's time at `at`
  #next = 0;       // context time where the next block goes
  #received = 0;
  #requested = 0;
  #lastIn = false;
  #paused = true;
  #ended = false;
  #start = 0;      // music time the stream started at
  #timer = null;
  #loop;
  #closed = false;
  #firstBlock = null;
  #started = false; // the worker has begun the current stream
  #joined = false;  // counted among the player worker's playbacks

  // bytes: the MIDI file; facts: what readMidi found in it.
  constructor(bytes, facts, { loop = false } = {}) {
    super();
    this.#bytes = bytes;
    this.duration = facts.duration;
    this.loopStart = facts.loopStart;
    this.#loop = loop;
  }

  get paused() {
    return this.#paused;
  }

  get ended() {
    return this.#ended;
  }

  get loop() {
    return this.#loop;
  }

  set loop(on) {
    this.#loop = Boolean(on);
    this.#worker?.notify.loops({ stream: this.#stream, count: this.#loop ? Infinity : 0 });
  }

  get currentTime() {
    if (!this.#context) return this.#start;
    const now = this.#context.currentTime;
    const segment = this.#segments.find((s) => now >= s.at && now < s.end);
    if (segment) return Math.min(this.duration, segment.time + (now - segment.at));
    if (this.#ended || (this.#lastIn && now >= this.#next)) return this.duration;
    const last = this.#segments.at(-1);
    return last && now >= last.end ? Math.min(this.duration, last.time + (last.end - last.at)) : this.#start;
  }

  set currentTime(seconds) {
    const time = Math.max(0, Math.min(Number(seconds) || 0, this.duration));
    this.#ended = false;
    if (this.#context) this.#restart(time).catch((error) => this.#fail(error));
    else this.#start = time;
    this.dispatchEvent(new Event('timeupdate'));
  }

  // Resolves once sound is on its way (the first block scheduled); rejects
  // with a SoundBlockedError when the browser does not start the output.
  async play() {
    if (this.#closed) throw new DOMException('playback closed', 'InvalidStateError');
    if (this.#ended) {
      this.#ended = false;
      this.#start = 0;
      if (this.#context) await this.#restart(0);
    }
    this.#paused = false;
    if (!this.#context) {
      this.#context = new AudioContext({ latencyHint: 'playback' });
      await this.#restart(this.#start);
    }
    if (this.#closed) return;
    await this.#resume();
    this.#timer ??= setInterval(() => this.#tick(), TICK_MS);
    this.dispatchEvent(new Event('play'));
  }

  async #resume() {
    const context = this.#context;
    let timer;
    const deadline = new Promise((resolve) => { timer = setTimeout(resolve, START_MS); });
    await Promise.race([context.resume().catch(() => {}), deadline]);
    clearTimeout(timer);
    if (this.#closed || context.state === 'running') return;
    this.#paused = true;
    context.suspend().catch(() => {});
    throw new SoundBlockedError();
  }

  pause() {
    if (this.#paused) return;
    this.#paused = true;
    this.#context?.suspend();
    this.dispatchEvent(new Event('pause'));
  }

  // Stops for good and lets the audio device go.
  close() {
    if (this.#closed) return;
    this.#closed = true;
    clearInterval(this.#timer);
    this.#halt();
    this.#context?.close().catch(() => {});
    this.#context = null;
    if (this.#joined) leavePlayer();
  }

  #halt() {
    this.#worker?.streams.delete(this.#stream);
    this.#worker?.notify.halt();
    for (const source of this.#sources) {
      source.onended = null;
      try { source.stop(); } catch { /* not started */ }
    }
    this.#sources = [];
    this.#segments = [];
    this.#firstBlock?.();
    this.#firstBlock = null;
  }

  async #restart(time) {
    this.#halt();
    this.#start = time;
    this.#received = 0;
    this.#requested = 0;
    this.#lastIn = false;
    this.#next = 0;
    this.#started = false;
    const stream = ++streams;
    this.#stream = stream;
    const joined = this.#joined;
    this.#joined = true;
    const worker = await playerWorker(joined);
    if (this.#closed || this.#stream !== stream) return;
    this.#worker = worker;
    worker.streams.set(stream, (chunk, failure) => (failure ? this.#fail(failure) : this.#take(stream, chunk)));
    const copy = this.#bytes.slice();
    const first = new Promise((resolve) => { this.#firstBlock = resolve; });
    await worker.call.start({
      stream, midi: copy.buffer, sampleRate: this.#context.sampleRate,
      loops: this.#loop ? Infinity : 0, time,
    }, null, [copy.buffer]);
    // Stopped or moved meanwhile: that later call carries on alone.
    if (this.#closed || this.#stream !== stream) return;
    // Asks made before the worker knew the stream went unheard.
    this.#started = true;
    this.#requested = 0;
    this.#want(AHEAD * this.#context.sampleRate);
    await first;
  }

  #want(frames) {
    if (!this.#started || frames <= this.#requested) return;
    this.#requested = frames;
    this.#worker.notify.want({ stream: this.#stream, frames });
  }

  #take(stream, chunk) {
    if (stream !== this.#stream || !this.#context) return;
    const context = this.#context;
    if (chunk.frames > 0) {
      const buffer = context.createBuffer(2, chunk.frames, context.sampleRate);
      buffer.copyToChannel(chunk.left.subarray(0, chunk.frames), 0);
      buffer.copyToChannel(chunk.right.subarray(0, chunk.frames), 1);
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      const at = Math.max(this.#next, context.currentTime + START_DELAY);
      source.start(at);
      source.onended = () => { this.#sources = this.#sources.filter((s) => s !== source); };
      this.#sources.push(source);
      this.#segments.push({ at, end: at + chunk.frames / context.sampleRate, time: chunk.time });
      if (this.#segments.length > 64) this.#segments.shift();
      this.#next = at + chunk.frames / context.sampleRate;
      this.#received += chunk.frames;
    }
    this.#lastIn = chunk.last;
    this.#firstBlock?.();
    this.#firstBlock = null;
    this.#tick();
  }

  #tick() {
    if (!this.#context || this.#closed) return;
    const ahead = this.#next - this.#context.currentTime;
    if (!this.#lastIn && ahead < AHEAD) this.#want(this.#received + Math.ceil((AHEAD - Math.max(0, ahead)) * this.#context.sampleRate));
    if (this.#paused) return;
    if (this.#lastIn && this.#context.currentTime >= this.#next) {
      this.#ended = true;
      this.#paused = true;
      this.#context.suspend();
      this.dispatchEvent(new Event('timeupdate'));
      this.dispatchEvent(new Event('pause'));
      this.dispatchEvent(new Event('ended'));
      return;
    }
    this.dispatchEvent(new Event('timeupdate'));
  }

  #fail(error) {
    this.pause();
    this.#firstBlock?.();
    this.#firstBlock = null;
    this.error = error;
    this.dispatchEvent(new Event('error'));
  }
}
