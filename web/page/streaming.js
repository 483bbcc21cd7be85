// A Blob's bytes as a stream, counted as they pass: written into a file the
// user picked, or read through to the end before the page reports anything
// about it (a file cut from an archive that changed or went away fails
// there, in the page, instead of in a download or the player).

// Firefox fails a read of a file that went away with an AbortError: one the
// page did not abort is a file it can no longer read.
export function readFailure(error, signal = null) {
  if (error?.name !== 'AbortError' || signal?.aborted) return error;
  return new DOMException('The file can no longer be read.', 'NotReadableError');
}

// Pipes blob into writable; onBytes(n) hears the bytes written so far. On a
// failure or cancel the writable is aborted, which leaves no half-written
// file: it keeps its bytes aside until it closes.
export async function writeBlob(blob, writable, { signal = null, onBytes = null } = {}) {
  let written = 0;
  const counter = new TransformStream({
    transform(chunk, controller) {
      written += chunk.byteLength;
      onBytes?.(written);
      controller.enqueue(chunk);
    },
  });
  try {
    await blob.stream().pipeThrough(counter).pipeTo(writable, signal ? { signal } : {});
  } catch (error) {
    await writable.abort(error).catch(() => {});
    throw readFailure(error, signal);
  }
}

// Reads blob through, its bytes going nowhere.
export function readThrough(blob, options = {}) {
  return writeBlob(blob, new WritableStream(), options);
}
