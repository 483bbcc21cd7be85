// The messages between client.mjs and server.mjs: a JSON header, then the
// bytes of files as they are. Base64 in JSON made every 64 MiB file a string
// of 90 MB on both sides, and such strings ran node out of its heap.
//
// A message is the header's length (4 bytes, little-endian), the header in
// UTF-8, and the parts one after another; the header's `sizes` tells them
// apart.

// The buffers that make up the message of `header` and `parts`.
export function frame(header, parts) {
  const json = Buffer.from(JSON.stringify({ ...header, sizes: parts.map((p) => p.length) }), 'utf8');
  const length = Buffer.alloc(4);
  length.writeUInt32LE(json.length, 0);
  return [length, json, ...parts];
}

// The header and the parts of a whole message.
export function unframe(message) {
  const length = message.readUInt32LE(0);
  const header = JSON.parse(message.subarray(4, 4 + length).toString('utf8'));
  const parts = [];
  let at = 4 + length;
  for (const size of header.sizes) {
    parts.push(message.subarray(at, at + size));
    at += size;
  }
  if (at !== message.length) throw new Error(`a message of ${message.length} bytes holds ${at}`);
  return { header, parts };
}

// Reads a whole request or response.
export function readAll(stream) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    stream.on('data', (chunk) => chunks.push(chunk));
    stream.on('end', () => resolve(Buffer.concat(chunks)));
    stream.on('error', reject);
  });
}
