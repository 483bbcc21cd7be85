// The synthesizer's voices (spessasynth_core's renderVoice), their sample
// loops done in WebAssembly (voice-kernel.c) with the samples they read in
// its memory: the sample read, the gain ramp and filter, the dry mix and the
// reverb and chorus sends in one pass, the same samples in less time. The
// voice's work once a block (pitch, modulation, envelopes, pan) stays here,
// as the original does it.
//
// Derived from spessasynth_core's render_voice.ts and unit_converter.ts
// (Apache-2.0, Copyright spessasus; see the page's licences), changed: the
// block's loops handed to the kernel, and the voices the kernel cannot take
// left to the original.
import { GeneratorTypes as G, InterpolationTypes } from 'spessasynth_core';

// The kernel's memory: its own stack below FIRST_FREE, then the block's
// outputs, sends and voices, then the samples, each placed once and kept
// for the bank.
const FIRST_FREE = 65536;
const PAGE = 65536;
const MAX_PAGES = 32768;
// The most frames a block may have (BLOCK in voice-kernel.c) and the most
// voices the kernel takes at once.
const KERNEL_BLOCK = 128;
const JOBS = 512;
// A voice's job, in the order of voice-kernel.c's Job: all doubles.
const JOB_FIELDS = ['data', 'step', 'looping', 'loopEnd', 'loopLength', 'end', 'gain', 'gainStep', 'filtered',
  'a0', 'a1', 'a2', 'a3', 'a4', 'gainLeft', 'gainRight', 'reverb', 'reverbGain', 'chorus', 'chorusGain',
  'cursor', 'x1', 'x2', 'y1', 'y2', 'sounding'];
const J = Object.fromEntries(JOB_FIELDS.map((name, i) => [name, i]));
const JOB = JOB_FIELDS.length;

let kernelModule = null;

// The compiled kernel (a WebAssembly.Module, or its bytes) for the songs made
// from now on; without it (null), the synthesizer renders as
// spessasynth_core does on its own.
export function useVoiceKernel(module) {
  kernelModule = module === null || module instanceof WebAssembly.Module ? module : new WebAssembly.Module(module);
}

// The original's tables, made as it makes them.
const MIN_ABS_CENT = -2e4;
const MAX_ABS_CENT = 16500;
const absoluteCents = new Float32Array(MAX_ABS_CENT - MIN_ABS_CENT + 1);
for (let i = 0; i < absoluteCents.length; i++) absoluteCents[i] = 440 * Math.pow(2, (MIN_ABS_CENT + i - 6900) / 1200);
const absCentsToHz = (cents) => (cents < MIN_ABS_CENT || cents > MAX_ABS_CENT
  ? 440 * Math.pow(2, (cents - 6900) / 1200)
  : absoluteCents[(cents - MIN_ABS_CENT) | 0]);
const MIN_CENTIBELS = -16600;
const centibels = new Float32Array(16e3 - MIN_CENTIBELS + 1);
for (let i = 0; i < centibels.length; i++) centibels[i] = Math.pow(10, -(MIN_CENTIBELS + i) / 200);
const cbAttenuationToGain = (cb) => centibels[(cb - MIN_CENTIBELS) | 0];
const panLeft = new Float32Array(1001);
const panRight = new Float32Array(1001);
for (let pan = -500; pan <= 500; pan++) {
  const real = (pan + 500) / 1000;
  panLeft[pan + 500] = Math.cos((Math.PI / 2) * real);
  panRight[pan + 500] = Math.sin((Math.PI / 2) * real);
}

// One instance of the kernel and its memory for each bank: the samples a
// song placed there serve the next song of the bank.
const kernels = new WeakMap();

class Kernel {
  constructor() {
    this.memory = new WebAssembly.Memory({ initial: 2, maximum: MAX_PAGES });
    this.renderVoices = new WebAssembly.Instance(kernelModule, { env: { memory: this.memory } }).exports.render;
    this.top = FIRST_FREE;
    const take = (bytes) => {
      const at = this.top;
      this.top += bytes;
      return at;
    };
    this.leftAt = take(KERNEL_BLOCK * 4);
    this.rightAt = take(KERNEL_BLOCK * 4);
    this.reverbAt = take(KERNEL_BLOCK * 4);
    this.chorusAt = take(KERNEL_BLOCK * 4);
    this.jobsAt = take(JOBS * JOB * 8);
    this.memory.grow(Math.ceil(this.top / PAGE) - this.memory.buffer.byteLength / PAGE);
    // The voices given to the kernel and not yet rendered, and whether
    // each one's envelope still sounds.
    this.waitingVoices = new Array(JOBS);
    this.envelopes = new Uint8Array(JOBS);
    this.voices = 0;
    this.count = 0;
    // Voice blocks rendered here, and left to the original.
    this.rendered = 0;
    this.leftToOriginal = 0;
    this.samples = new WeakMap(); // a sample's Float32Array: where it is
    this.newSamples = new Set();
    this.view();
  }

  view() {
    const { buffer } = this.memory;
    this.buffer = buffer;
    this.left = new Float32Array(buffer, this.leftAt, KERNEL_BLOCK);
    this.right = new Float32Array(buffer, this.rightAt, KERNEL_BLOCK);
    this.reverb = new Float32Array(buffer, this.reverbAt, KERNEL_BLOCK);
    this.chorus = new Float32Array(buffer, this.chorusAt, KERNEL_BLOCK);
    this.jobs = new Float64Array(buffer, this.jobsAt, JOBS * JOB);
    this.outputs = [[this.left, this.right]];
  }

  // Renders the voices given so far, in their order, and hands their
  // state back.
  flush() {
    const n = this.voices;
    if (n === 0) return;
    this.voices = 0;
    this.rendered += n;
    this.renderVoices(this.jobsAt, n, this.count, this.leftAt, this.rightAt, this.reverbAt, this.chorusAt);
    const { jobs } = this;
    for (let k = 0, o = 0; k < n; k++, o += JOB) {
      const voice = this.waitingVoices[k];
      this.waitingVoices[k] = null;
      const sounding = jobs[o + J.sounding] === 1;
      if (sounding) voice.wavetable.cursor = jobs[o + J.cursor];
      if (jobs[o + J.filtered] === 1) {
        const f = voice.filter;
        f.x1 = jobs[o + J.x1];
        f.x2 = jobs[o + J.x2];
        f.y1 = jobs[o + J.y1];
        f.y2 = jobs[o + J.y2];
      }
      voice.isActive = sounding && this.envelopes[k] === 1;
    }
  }

  // Samples first met in the last block go in now, between blocks, as
  // memory that grows leaves the views of it behind.
  placeNewSamples() {
    for (const data of this.newSamples) {
      if (this.samples.has(data)) continue;
      const at = this.top;
      const end = at + data.length * 4;
      const pages = Math.ceil(end / PAGE) - this.memory.buffer.byteLength / PAGE;
      try {
        if (pages > 0) this.memory.grow(pages);
      } catch {
        break; // no more memory: such voices stay with the original
      }
      new Float32Array(this.memory.buffer, at, data.length).set(data);
      this.samples.set(data, at);
      this.top = end;
    }
    this.newSamples.clear();
    if (this.buffer !== this.memory.buffer) this.view();
  }
}

// Takes over the synthesizer's `process` and its channels' voices, where the
// kernel is at hand and the synthesizer is the one this was written for;
// gives the kernel that renders them (its counts tell how many it took),
// or null.
export function speedUpVoices(synth, bank) {
  const core = synth.synthCore;
  const chorus = core?.chorusProcessor;
  if (!kernelModule || typeof core?.processSplit !== 'function' || typeof chorus?.process !== 'function' ||
      !(core.maxBufferSize <= KERNEL_BLOCK) || typeof core.midiChannels?.[0]?.renderVoice !== 'function') return null;
  let kernel = kernels.get(bank);
  if (!kernel) {
    kernel = new Kernel();
    kernels.set(bank, kernel);
  }
  // The voices' sum is complete before the effects read their sends.
  const chorusProcess = chorus.process;
  chorus.process = function process(input, left, right, reverb, delay, startIndex, sampleCount) {
    kernel.flush();
    chorusProcess.call(this, input, left, right, reverb, delay, startIndex, sampleCount);
  };
  let channels = 0;
  synth.process = (left, right, startIndex = 0, sampleCount = 0) => {
    const count = sampleCount || left.length - startIndex;
    while (channels < core.midiChannels.length) {
      const channel = core.midiChannels[channels++];
      channel.renderVoice = fastVoice(channel, kernel, channel.renderVoice);
    }
    if (kernel.buffer !== kernel.memory.buffer) kernel.view();
    core.reverbInput = kernel.reverb;
    core.chorusInput = kernel.chorus;
    kernel.count = count;
    const { left: l, right: r } = kernel;
    // The synthesizer adds to what the arrays hold, as it would to them.
    l.set(left.subarray(startIndex, startIndex + count));
    r.set(right.subarray(startIndex, startIndex + count));
    core.processSplit(kernel.outputs, l, r, 0, count);
    kernel.flush();
    left.set(l.subarray(0, count), startIndex);
    right.set(r.subarray(0, count), startIndex);
    kernel.placeNewSamples();
  };
  return kernel;
}

// A channel's renderVoice: spessasynth_core's, with the loops over the
// block in the kernel. A voice it cannot take (another interpolation, an
// insertion or delay effect, a sample not yet in its memory, or one whose
// loop points lie beyond its data) goes to the original, which gives the
// same samples the slower way.
function fastVoice(channel, kernel, original) {
  return function renderVoice(voice, timeNow, outputL, outputR, startIndex, sampleCount) {
    const core = channel.synthCore;
    const { systemParameters } = core;
    const wavetable = voice.wavetable;
    const data = wavetable.sampleData;
    const dataAt = kernel.samples.get(data);
    if (dataAt === undefined || outputL !== kernel.left || outputR !== kernel.right || startIndex !== 0 ||
        sampleCount !== kernel.count || wavetable !== voice.oscillators[InterpolationTypes.linear] || core.delayActive ||
        (channel._midiParameters.efxAssign && systemParameters.effectsEnabled && core.insertionActive) ||
        !(wavetable.loopEnd <= data.length && wavetable.end <= data.length && wavetable.cursor >= 0)) {
      if (dataAt === undefined && data) kernel.newSamples.add(data);
      // The voices before it are added to the outputs first.
      kernel.flush();
      kernel.leftToOriginal++;
      original(voice, timeNow, outputL, outputR, startIndex, sampleCount);
      return;
    }
    if (!voice.isInRelease && timeNow >= voice.releaseStartTime) {
      voice.isInRelease = true;
      voice.volEnv.startRelease(voice);
      voice.modEnv.startRelease(voice);
      if (voice.loopingMode === 3) wavetable.isLooping = false;
    }
    voice.hasRendered = true;
    if (!voice.isActive) return;
    const sampleRate = core.sampleRate;
    const modulated = voice.modulatedGenerators;
    let targetKey = voice.targetKey;
    let cents = voice.pitchOffset + modulated[G.fineTune] + channel.octaveTuning[targetKey] + channel.currentTuning;
    let semitones = modulated[G.coarseTune];
    const tuning = core.tunings[channel.preset.program * 128 + voice.midiNote];
    if (tuning !== -1) {
      targetKey = Math.trunc(tuning);
      semitones += tuning - targetKey;
    }
    if (voice.portamentoFromKey > -1) {
      const elapsed = Math.min((timeNow - voice.startTime) / voice.portamentoDuration, 1);
      const diff = targetKey - voice.portamentoFromKey;
      semitones -= diff * (1 - elapsed);
    }
    cents += (targetKey - voice.rootKey) * modulated[G.scaleTuning];
    let lowpassExcursion = 0;
    let volumeExcursionCentibels = 0;
    let voiceGain = voice.gainModifier * (1 + modulated[G.amplitude] / 1e3);
    if (timeNow >= voice.vibLfoStartTime) {
      const vibPitchDepth = modulated[G.vibLfoToPitch];
      const vibFilterDepth = modulated[G.vibLfoToFilterFc];
      const vibAmplitudeDepth = modulated[G.vibLfoAmplitudeDepth];
      if (vibPitchDepth !== 0 || vibFilterDepth !== 0 || vibAmplitudeDepth !== 0) {
        const rateInc = Math.max(0, absCentsToHz(modulated[G.freqVibLFO]) + modulated[G.vibLfoRate] / 100) * sampleCount / sampleRate;
        const vibLfoValue = 1 - 4 * Math.abs(voice.vibLfoPhase - 0.5);
        if ((voice.vibLfoPhase += rateInc) >= 1) voice.vibLfoPhase -= 1;
        cents += vibLfoValue * vibPitchDepth;
        lowpassExcursion += vibLfoValue * vibFilterDepth;
        voiceGain *= 1 - (vibLfoValue + 1) / 2 * (vibAmplitudeDepth / 1e3);
      }
    }
    if (timeNow >= voice.modLfoStartTime) {
      const modPitchDepth = modulated[G.modLfoToPitch];
      const modVolDepth = modulated[G.modLfoToVolume];
      const modFilterDepth = modulated[G.modLfoToFilterFc];
      const modAmplitudeDepth = modulated[G.modLfoAmplitudeDepth];
      if (modPitchDepth !== 0 || modFilterDepth !== 0 || modVolDepth !== 0 || modAmplitudeDepth !== 0) {
        const rateInc = Math.max(0, absCentsToHz(modulated[G.freqModLFO]) + modulated[G.modLfoRate] / 100) * sampleCount / sampleRate;
        const modLfoValue = 1 - 4 * Math.abs(voice.modLfoPhase - 0.5);
        if ((voice.modLfoPhase += rateInc) >= 1) voice.modLfoPhase -= 1;
        cents += modLfoValue * modPitchDepth;
        volumeExcursionCentibels += -modLfoValue * modVolDepth;
        lowpassExcursion += modLfoValue * modFilterDepth;
        voiceGain *= 1 - (modLfoValue + 1) / 2 * (modAmplitudeDepth / 1e3);
      }
    }
    const modEnvPitchDepth = modulated[G.modEnvToPitch];
    const modEnvFilterDepth = modulated[G.modEnvToFilterFc];
    if (modEnvFilterDepth !== 0 || modEnvPitchDepth !== 0) {
      const modEnv = voice.modEnv.process(voice, timeNow);
      lowpassExcursion += modEnv * modEnvFilterDepth;
      cents += modEnv * modEnvPitchDepth;
    }
    volumeExcursionCentibels -= voice.resonanceOffset;
    const centsTotal = cents + semitones * 100;
    const centsRounded = centsTotal | 0;
    if (centsRounded !== voice.tuningCents) {
      voice.tuningCents = centsRounded;
      voice.tuningRatio = Math.pow(2, centsTotal / 1200);
    }
    const gainTarget = cbAttenuationToGain(modulated[G.initialAttenuation]) * cbAttenuationToGain(volumeExcursionCentibels);
    if (voice.loopingMode === 2 && !voice.isInRelease) {
      voice.isActive = voice.volEnv.process(sampleCount, gainTarget);
      return;
    }
    // What the original works out between and after its loops, first.
    const gain = voice.volEnv.outputGain;
    const envActive = voice.volEnv.process(sampleCount, gainTarget);
    const gainInc = (voice.volEnv.outputGain - gain) / sampleCount;
    const { jobs } = kernel;
    const f = voice.filter;
    const initialFc = modulated[G.initialFilterFc];
    if (f.initialized) f.currentInitialFc += (initialFc - f.currentInitialFc) * f.constructor.smoothingConstant;
    else {
      f.initialized = true;
      f.currentInitialFc = initialFc;
    }
    const targetCutoff = f.currentInitialFc + lowpassExcursion;
    const modulatedResonance = modulated[G.initialFilterQ];
    let filtered = 0;
    if (f.currentInitialFc > 13499 && targetCutoff > 13499 && modulatedResonance === 0) {
      f.currentInitialFc = 13500;
    } else {
      if (Math.abs(f.lastTargetCutoff - targetCutoff) > 1 || f.resonanceCb !== modulatedResonance) {
        f.lastTargetCutoff = targetCutoff;
        f.resonanceCb = modulatedResonance;
        f.calculateCoefficients(targetCutoff);
      }
      filtered = 1;
      const at = kernel.voices * JOB;
      jobs[at + J.a0] = f.a0;
      jobs[at + J.a1] = f.a1;
      jobs[at + J.a2] = f.a2;
      jobs[at + J.a3] = f.a3;
      jobs[at + J.a4] = f.a4;
      jobs[at + J.x1] = f.x1;
      jobs[at + J.x2] = f.x2;
      jobs[at + J.y1] = f.y1;
      jobs[at + J.y2] = f.y2;
    }
    let pan;
    if (voice.overridePan) pan = voice.overridePan;
    else {
      voice.currentPan += (modulated[G.pan] - voice.currentPan) * core.panSmoothingFactor;
      pan = voice.currentPan;
    }
    const outputGain = channel.currentGain * voiceGain;
    const index = Math.min(Math.max(-500, pan + channel.currentPan), 500) + 500 | 0;
    let reverb = 0;
    let reverbGain = 0;
    let chorus = 0;
    let chorusGain = 0;
    if (systemParameters.effectsEnabled) {
      const reverbSend = modulated[G.reverbEffectsSend] * voice.reverbSend;
      if (reverbSend > 0) {
        reverbGain = systemParameters.reverbGain * outputGain * (reverbSend / 1e3);
        reverb = 1;
      }
      const chorusSend = modulated[G.chorusEffectsSend] * voice.chorusSend;
      if (chorusSend > 0) {
        chorusGain = systemParameters.chorusGain * (chorusSend / 1e3) * outputGain;
        chorus = 1;
      }
    }
    const at = kernel.voices * JOB;
    jobs[at + J.data] = dataAt;
    jobs[at + J.step] = voice.tuningRatio * wavetable.playbackStep;
    jobs[at + J.looping] = wavetable.isLooping ? 1 : 0;
    jobs[at + J.loopEnd] = wavetable.loopEnd;
    jobs[at + J.loopLength] = wavetable.loopLength;
    jobs[at + J.end] = wavetable.end;
    jobs[at + J.gain] = gain;
    jobs[at + J.gainStep] = gainInc;
    jobs[at + J.filtered] = filtered;
    jobs[at + J.gainLeft] = panLeft[index] * outputGain;
    jobs[at + J.gainRight] = panRight[index] * outputGain;
    jobs[at + J.reverb] = reverb;
    jobs[at + J.reverbGain] = reverbGain;
    jobs[at + J.chorus] = chorus;
    jobs[at + J.chorusGain] = chorusGain;
    jobs[at + J.cursor] = wavetable.cursor;
    kernel.waitingVoices[kernel.voices] = voice;
    kernel.envelopes[kernel.voices] = envActive ? 1 : 0;
    // An insertion effect reads the sum as its voices give to it.
    if (++kernel.voices === JOBS || core.insertionActive) kernel.flush();
  };
}

