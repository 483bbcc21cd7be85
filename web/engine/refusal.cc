#include "refusal.h"

#include "archive/reader.h"

namespace wmd {

Refusal refusal_of(ArchiveFile& file, std::string_view filename, const ArchiveContents& c) {
  if (contents_failure(c) == nullptr) return {};
  // The kind letter is the third byte from the end of the name.
  if (c.kind == nullptr) return {filename.size() < 3 ? "short-name" : "kind-letter"};
  ArchiveReader archive(file);
  archive.seek(0);
  if (archive.read_byte() < 0) return {"empty"};
  const Field count_field = c.layout->count;
  uint32_t count = 0;
  archive.seek(count_field.offset);
  if (archive.read_le(count_field.width, &count) && count > c.kind->capacity) return {"too-many", count};
  return {"directory-cut"};
}

}  // namespace wmd
