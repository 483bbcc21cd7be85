// The one pool of workers of the module: the engine's, that read archives,
// and the synthesizer's, that play and render MIDI entries. No more of them
// than the machine has cores (at most eight); two at the least, so that a
// playback never keeps the engine from the file it needs next.
import { Pool } from './pool.js';

export const WORKER_LIMIT = Math.max(2, Math.min(8, globalThis.navigator?.hardwareConcurrency ?? 1));

export const pool = new Pool(WORKER_LIMIT);
