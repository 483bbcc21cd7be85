// How large a stored ZIP of given files is, and the one limit it must keep:
// the ZIP writer knows no 64-bit extension, so sizes and offsets end at
// 4 GiB. The engine's worker, the page and the WAVE ZIPs of MIDI entries
// all ask here, so that a refusal comes before any work, everywhere alike.

export const ZIP_LIMIT = 2 ** 32 - 1;

// The end of the central directory.
const END_BYTES = 22;
// Local header, data descriptor and central record of one member, beside
// its name, which both headers carry.
const MEMBER_BYTES = 30 + 16 + 46;

const encoder = new TextEncoder();

// The bytes of a ZIP of members [{ name, bytes }], bytes being each file's size.
export function zipBytes(members) {
  let size = END_BYTES;
  for (const { name, bytes } of members) size += bytes + MEMBER_BYTES + 2 * encoder.encode(name).length;
  return size;
}

export const ZIP_TOO_LARGE = 'the ZIP would be larger than 4 GiB; save the entries one by one';

// Throws a RangeError when the ZIP of members would pass the limit.
export function checkZipSize(members) {
  if (zipBytes(members) > ZIP_LIMIT) throw new RangeError(ZIP_TOO_LARGE);
}
