// The MIDI side of the module, as the module takes it in.
export { addMidiFacts, checkWaveSize, playEntry, renderEntries, renderEntry, waveZipMembers } from './archive.js';
export { BankError, MidiError, soundBankInUse, useBuiltInSoundBank, useSoundBank } from './synth-client.js';
