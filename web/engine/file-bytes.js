// The size of the file the tool writes for an entry: its WAVE header, if it
// gets one, then the entry's data (past the archive's end too, as 0xFF).
export function fileBytes(entry) {
  return entry.length + (entry.wave?.headerBytes ?? 0);
}
