// The workers every open archive shares: no more of them than the machine
// has cores, started when first needed and kept while idle. An archive holds
// none between requests; each request borrows one, and a worker that last
// had another archive open reads this one's directory again first.

export class Pool {
  #start;
  #size;
  #idle = [];
  #waiting = [];
  #count = 0;

  // start() makes one channel; size is the most there may be at once.
  constructor(start, size) {
    this.#start = start;
    this.#size = size;
  }

  // A channel for the caller alone until it is released or discarded.
  acquire() {
    const ready = this.tryAcquire();
    if (ready) return Promise.resolve(ready);
    return new Promise((resolve) => this.#waiting.push(resolve));
  }

  // A channel at once if one is idle or may be started, else null.
  tryAcquire() {
    if (this.#idle.length) return this.#idle.pop();
    if (this.#count < this.#size) {
      this.#count++;
      return this.#start();
    }
    return null;
  }

  release(channel) {
    const next = this.#waiting.shift();
    if (next) next(channel);
    else this.#idle.push(channel);
  }

  // A channel whose worker was stopped (a cancelled save, a failed worker)
  // leaves the pool; whoever waits gets a fresh one.
  discard(channel) {
    this.#count--;
    const next = this.#waiting.shift();
    if (next) {
      this.#count++;
      next(this.#start());
    }
  }
}
