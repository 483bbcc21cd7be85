// A WAVE file brought to an entry's format before it replaces the entry:
// the browser decodes it, OfflineAudioContext resamples it and mixes its
// channels (stereo to mono is the mean of the two), and the samples are
// written back at the entry's bits. What was changed is said in a list of
// steps, e.g. [['rate', 44100, 22050], ['channels', 2, 1]].

// to: { sampleRate, channels, bitsPerSample }; from: what the engine read of
// the file ({ sampleRate, channels, bitsPerSample }, or null when it could
// not name them, as for float samples). Resolves to { blob, steps }.
export async function convertWave(file, from, to) {
  const bytes = await file.arrayBuffer();
  // Decoded at the file's own rate, where known: the resampling is the
  // rendering's, not the decoder's.
  const decoder = new OfflineAudioContext(1, 1, from?.sampleRate || to.sampleRate);
  const decoded = await decoder.decodeAudioData(bytes);
  const frames = Math.max(1, Math.round(decoded.length * to.sampleRate / decoded.sampleRate));
  const context = new OfflineAudioContext(to.channels, frames, to.sampleRate);
  const source = context.createBufferSource();
  source.buffer = decoded;
  source.connect(context.destination);
  source.start();
  const rendered = await context.startRendering();
  const steps = [];
  if (decoded.sampleRate !== to.sampleRate) steps.push(['rate', decoded.sampleRate, to.sampleRate]);
  if (decoded.numberOfChannels !== to.channels) steps.push(['channels', decoded.numberOfChannels, to.channels]);
  if (!from?.bitsPerSample) steps.push(['float', to.bitsPerSample]);
  else if (from.bitsPerSample !== to.bitsPerSample) steps.push(['bits', from.bitsPerSample, to.bitsPerSample]);
  return { blob: new Blob([waveBytes(rendered, to.bitsPerSample)], { type: 'audio/wav' }), steps };
}

// A PCM WAVE file of the buffer's samples at bits (8: unsigned, 16:
// signed), each field written little-endian where the format puts it.
function waveBytes(buffer, bits) {
  const channels = buffer.numberOfChannels;
  const align = channels * (bits / 8);
  const dataBytes = buffer.length * align;
  const out = new DataView(new ArrayBuffer(44 + dataBytes + (dataBytes % 2)));
  const ascii = (at, text) => [...text].forEach((c, i) => out.setUint8(at + i, c.charCodeAt(0)));
  ascii(0, 'RIFF');
  out.setUint32(4, out.byteLength - 8, true);
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  out.setUint32(16, 16, true);
  out.setUint16(20, 1, true);
  out.setUint16(22, channels, true);
  out.setUint32(24, buffer.sampleRate, true);
  out.setUint32(28, buffer.sampleRate * align, true);
  out.setUint16(32, align, true);
  out.setUint16(34, bits, true);
  ascii(36, 'data');
  out.setUint32(40, dataBytes, true);
  const data = Array.from({ length: channels }, (_, c) => buffer.getChannelData(c));
  let at = 44;
  for (let i = 0; i < buffer.length; i++) {
    for (let c = 0; c < channels; c++) {
      // The decoder's scale: 16-bit x / 32768, 8-bit (x - 128) / 128.
      const v = data[c][i];
      if (bits === 16) {
        out.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(v * 32768))), true);
      } else {
        out.setUint8(at, Math.max(0, Math.min(255, Math.round(v * 128) + 128)));
      }
      at += bits / 8;
    }
  }
  return out.buffer;
}
