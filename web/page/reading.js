// Reads a Blob through once before the page reports anything about it: a
// file cut from an archive that changed or went away fails here, in the
// page, instead of in a download or the player.

export async function readThrough(blob, { onBytes = null, signal = null } = {}) {
  const reader = blob.stream().getReader();
  try {
    for (;;) {
      signal?.throwIfAborted();
      const { done, value } = await reader.read();
      if (done) return;
      onBytes?.(value.byteLength);
    }
  } finally {
    reader.releaseLock();
  }
}
