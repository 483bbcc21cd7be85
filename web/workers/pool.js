// The workers every open archive shares: no more of them than the machine
// has cores, started when first needed and kept while idle. An archive holds
// none between requests; each request borrows one, and a worker that last
// had another archive open reads this one's directory again first.
// Workers are of kinds (the engine's, the synthesizer's) under one limit:
// a kind that finds no free place takes the place of an idle worker of
// another kind.

export class Pool {
  #starters = new Map();
  #size;
  #idle = [];
  #waiting = [];
  #count = 0;

  // size is the most workers there may be at once, of all kinds.
  constructor(size) {
    this.#size = size;
  }

  get size() {
    return this.#size;
  }

  // start() makes one channel of the kind: an object with stop(reason).
  define(kind, start) {
    this.#starters.set(kind, start);
  }

  // A channel for the caller alone until it is released or discarded.
  acquire(kind = 'engine') {
    const ready = this.tryAcquire(kind);
    if (ready) return Promise.resolve(ready);
    return new Promise((resolve) => this.#waiting.push({ kind, resolve }));
  }

  // A channel at once if one is idle or may be started, else null.
  tryAcquire(kind = 'engine') {
    const same = this.#idle.findLastIndex((c) => c.kind === kind);
    if (same >= 0) return this.#idle.splice(same, 1)[0];
    if (this.#count < this.#size) {
      this.#count++;
      return this.#make(kind);
    }
    // An idle worker of another kind gives up its place.
    const other = this.#idle.shift();
    if (!other) return null;
    other.stop(new Error('its place in the pool was needed'));
    return this.#make(kind);
  }

  // Starts a channel of the kind and keeps it idle, ahead of need, if a
  // place is free and nobody waits; another kind's idle worker keeps its
  // place.
  startIdle(kind) {
    if (this.#count >= this.#size || this.#waiting.length > 0) return false;
    this.#count++;
    this.#idle.push(this.#make(kind));
    return true;
  }

  // Idle channels of a kind, for whoever keeps only a few of them.
  idleCount(kind) {
    return this.#idle.filter((c) => c.kind === kind).length;
  }

  release(channel) {
    const next = this.#waiting.shift();
    if (!next) {
      this.#idle.push(channel);
    } else if (next.kind === channel.kind) {
      next.resolve(channel);
    } else {
      channel.stop(new Error('its place in the pool was needed'));
      next.resolve(this.#make(next.kind));
    }
  }

  // A channel whose worker was stopped (a cancelled save, a failed worker)
  // leaves the pool; whoever waits gets a fresh one.
  discard(channel) {
    // Twice (a worker that failed and was then given back) counts once.
    if (channel.discarded) return;
    channel.discarded = true;
    this.#count--;
    const next = this.#waiting.shift();
    if (next) {
      this.#count++;
      next.resolve(this.#make(next.kind));
    }
  }

  // Stops the idle channels of a kind (after a change of sound bank, say)
  // and frees their places.
  dropIdle(kind, reason) {
    const gone = this.#idle.filter((c) => c.kind === kind);
    this.#idle = this.#idle.filter((c) => c.kind !== kind);
    for (const channel of gone) {
      channel.stop(reason);
      this.discard(channel);
    }
  }

  #make(kind) {
    const channel = this.#starters.get(kind)();
    channel.kind = kind;
    return channel;
  }
}
