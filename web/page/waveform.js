// A picture of the sound that plays: the WAVE entry's samples as a band of
// their lowest and highest values per column (silence is a flat line,
// clipping touches the edges, a loop repeats its shape), with the position.

let picture = null;  // the drawn samples, kept to put the position over

function sampleReader(view, bits) {
  // 8-bit samples are unsigned around 128; 16-bit ones signed.
  return bits === 8 ? (at) => (view.getUint8(at) - 128) / 128 : (at) => view.getInt16(at, true) / 32768;
}

// Entries up to this size are read whole for their picture; larger ones a
// slice per column, so that no entry is ever held in memory.
const WHOLE_BYTES = 16 << 20;
// At most this many frames looked at per column keeps it quick.
const FRAMES_PER_COLUMN = 64;

// Draws blob (the whole WAVE file) onto canvas; format is the entry's WAVE
// format (bitsPerSample, channels, headerBytes). Reads go on while wanted()
// says so; a slice that can't be read leaves its column empty.
export async function drawWaveform(canvas, blob, format, wanted = () => true) {
  const width = canvas.clientWidth || canvas.width;
  const height = canvas.clientHeight || canvas.height;
  const scale = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * scale);
  canvas.height = Math.round(height * scale);
  const off = new OffscreenCanvas(canvas.width, canvas.height);
  const g = off.getContext('2d');
  const style = getComputedStyle(canvas);
  g.fillStyle = style.getPropertyValue('--wave').trim() || '#0b5cad';
  const step = (format.bitsPerSample / 8) * format.channels;
  const frames = Math.floor((blob.size - format.headerBytes) / step);
  const columns = canvas.width;
  const mid = canvas.height / 2;
  const whole = blob.size <= WHOLE_BYTES ? await blob.arrayBuffer().catch(() => null) : null;
  picture = { canvas, image: null, colour: style.getPropertyValue('--wave-position').trim() || '#c00' };
  const mine = picture;
  for (let x = 0; x < columns && frames > 0; x++) {
    const from = Math.floor((x * frames) / columns);
    const to = Math.max(from + 1, Math.floor(((x + 1) * frames) / columns));
    let view;
    let first;
    let stride;
    if (whole) {
      view = new DataView(whole, format.headerBytes);
      first = from;
      stride = Math.max(1, Math.floor((to - from) / FRAMES_PER_COLUMN));
    } else {
      const count = Math.min(to - from, FRAMES_PER_COLUMN);
      const at = format.headerBytes + from * step;
      const bytes = await blob.slice(at, at + count * step).arrayBuffer().catch(() => null);
      if (!wanted() || picture !== mine) return;
      if (!bytes) continue;
      view = new DataView(bytes);
      first = 0;
      stride = 1;
    }
    const read = sampleReader(view, format.bitsPerSample);
    const end = whole ? to - from : Math.floor(view.byteLength / step);
    let low = 1;
    let high = -1;
    for (let f = 0; f < end; f += stride) {
      for (let c = 0; c < format.channels; c++) {
        const v = read((first + f) * step + c * (format.bitsPerSample / 8));
        if (v < low) low = v;
        if (v > high) high = v;
      }
    }
    if (high < low) continue;
    const top = mid - high * mid;
    g.fillRect(x, top, 1, Math.max(1, (high - low) * mid));
  }
  if (!wanted() || picture !== mine) return;
  picture.image = off.transferToImageBitmap();
  drawPosition(0);
}

// The position, 0 to 1, as a line over the picture.
export function drawPosition(fraction) {
  if (!picture?.image) return;
  const { canvas, image, colour } = picture;
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, canvas.width, canvas.height);
  g.drawImage(image, 0, 0);
  const x = Math.round(Math.min(1, Math.max(0, fraction)) * (canvas.width - 1));
  g.fillStyle = colour;
  g.fillRect(x, 0, Math.max(2, window.devicePixelRatio || 1), canvas.height);
}

export function clearWaveform() {
  if (picture) picture.canvas.getContext('2d').clearRect(0, 0, picture.canvas.width, picture.canvas.height);
  picture = null;
}
