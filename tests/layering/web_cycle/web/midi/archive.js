// A MIDI module that reaches up into the engine, which imports MIDI back.
import { extractEntry } from '../engine/requests.js';

export const entry = extractEntry;
