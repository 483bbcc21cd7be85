// The two ways a MIDI entry can fail to sound, shared by the module and the
// synthesizer's worker.
export { MidiError } from './smf.js';

export class BankError extends Error {
  constructor(detail) {
    super(`not a usable sound bank: ${detail}`);
    this.name = 'BankError';
  }
}
