// The pool of workers in node, with channels that only note how they were
// stopped: no more channels at once than its size, of all kinds, and a
// kind's idle channels giving up their places when dropped.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Pool } from '../workers/pool.js';

// A pool of `size` whose channels are plain objects; `live` holds the ones
// started and not stopped.
function fakePool(size) {
  const pool = new Pool(size);
  const live = new Set();
  for (const kind of ['engine', 'synth']) {
    pool.define(kind, () => {
      const channel = { stop(reason) { this.stoppedWith = reason; live.delete(this); } };
      live.add(channel);
      return channel;
    });
  }
  return { pool, live };
}

for (const [dropped, other] of [['synth', 'engine'], ['engine', 'synth']]) {
  test(`dropping the idle ${dropped} workers frees their places for ${other} workers`, async () => {
    const { pool, live } = fakePool(3);
    const busy = pool.tryAcquire(other);
    const idle = [pool.tryAcquire(dropped), pool.tryAcquire(dropped)];
    idle.forEach((c) => pool.release(c));
    assert.equal(pool.tryAcquire(dropped) === idle[1], true, 'an idle worker of the kind is taken again');
    pool.release(idle[1]);

    const reason = new Error('sound bank changed');
    pool.dropIdle(dropped, reason);
    assert.deepEqual(idle.map((c) => c.stoppedWith), [reason, reason]);
    assert.equal(pool.idleCount(dropped), 0);
    assert.equal(busy.stoppedWith, undefined, 'a busy worker of the other kind is left alone');

    // Both places are free again: two new workers start at once, and the
    // pool is full after them.
    const fresh = [pool.tryAcquire(other), pool.tryAcquire(other)];
    assert.ok(fresh.every((c) => c && !idle.includes(c) && c !== busy), 'two workers started in the freed places');
    assert.equal(live.size, 3);
    assert.equal(pool.tryAcquire(other), null, 'no more workers than the pool holds');

    // A request that waits gets the next place given back.
    const waiting = pool.acquire(dropped);
    pool.discard(fresh[0]);
    const got = await waiting;
    assert.equal(got.kind, dropped);
    assert.ok(!idle.includes(got));
  });
}

test('dropping a kind leaves the idle workers of another kind idle and in their places', () => {
  const { pool, live } = fakePool(2);
  const engine = pool.tryAcquire('engine');
  const synth = pool.tryAcquire('synth');
  pool.release(engine);
  pool.release(synth);
  pool.dropIdle('synth', new Error('sound bank changed'));
  assert.equal(engine.stoppedWith, undefined);
  assert.equal(pool.idleCount('engine'), 1);
  assert.equal(pool.tryAcquire('engine'), engine);
  // The synthesizer's place is free: a new one starts without stopping the engine's.
  const next = pool.tryAcquire('synth');
  assert.ok(next && next !== synth);
  assert.equal(engine.stoppedWith, undefined);
  assert.equal(live.size, 2);
});

test('a worker started ahead of need takes only a free place, and is the next one acquired', async () => {
  const { pool, live } = fakePool(2);
  const engine = pool.tryAcquire('engine');
  pool.release(engine);
  assert.equal(pool.startIdle('synth'), true);
  assert.equal(pool.idleCount('synth'), 1);
  const spare = [...live].find((c) => c.kind === 'synth');
  // The pool is full: no second one, and the engine's idle worker keeps its place.
  assert.equal(pool.startIdle('synth'), false);
  assert.equal(engine.stoppedWith, undefined);
  assert.equal(live.size, 2);
  assert.equal(pool.tryAcquire('synth'), spare);
  // A place freed while a request waits goes to the request, not to a spare.
  const busy = pool.tryAcquire('engine');
  assert.equal(busy, engine);
  const waiting = pool.acquire('engine');
  pool.discard(spare);
  assert.equal(pool.startIdle('synth'), false, 'the freed place went to the waiting request');
  assert.equal((await waiting).kind, 'engine');
});
