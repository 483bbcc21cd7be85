// The members of a ZIP, in the order of its central directory. fflate reads
// names, methods, sizes and data; it keeps no member's CRC, so that is read
// from the central records it walked, and a wrong one shows.
import zlib from 'node:zlib';
import { unzipSync } from 'fflate';

const CENTRAL_RECORD = 0x02014b50;

export function readZip(bytes) {
  const zip = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const found = [];
  const data = unzipSync(zip, { filter: (file) => { found.push(file); return true; } });
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  // The ZIPs read here carry no comment: the end record closes the file.
  let at = view.getUint32(zip.byteLength - 22 + 16, true);
  return found.map((file) => {
    if (view.getUint32(at, true) !== CENTRAL_RECORD) throw new Error(`no central record at ${at}`);
    const crc = view.getUint32(at + 16, true);
    at += 46 + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    return {
      name: file.name, method: file.compression, crc, compressed: file.size, size: file.originalSize,
      data: Buffer.from(data[file.name].buffer, data[file.name].byteOffset, data[file.name].byteLength),
    };
  });
}

// node's own CRC-32 of bytes: zlib.crc32 from node 20.15 on, else the one
// that ends a gzip member of them.
export function crc32(bytes) {
  if (zlib.crc32) return zlib.crc32(bytes);
  const gzip = zlib.gzipSync(bytes, { level: 0 });
  return gzip.readUInt32LE(gzip.length - 8);
}
