// CRC-32 (the ZIP one) over a run of byte arrays.
const TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

export function crc32(parts) {
  let crc = -1;
  for (const part of parts) {
    const bytes = part instanceof Uint8Array ? part : new Uint8Array(part.buffer ?? part, part.byteOffset ?? 0, part.byteLength);
    for (let i = 0; i < bytes.length; i++) crc = TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  }
  return (crc ^ -1) >>> 0;
}
