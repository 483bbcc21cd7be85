/*
 * Finds an archive's kind from its name alone, then its layout from the marks in its bytes.
 * layout_of takes the first match in table order, so a kind's more specific layouts must come
 * first.
 */
#include "archive/kind.h"

namespace wmd {

const ArchiveKind* kind_of_name(std::string_view filename) {
  if (filename.size() < 3) return nullptr;
  // "BGM.WLK" gives W.
  const unsigned char letter = static_cast<unsigned char>(filename[filename.size() - 3]);
  for (const ArchiveKind* kind : kArchiveKinds) {
    const unsigned char upper = static_cast<unsigned char>(kind->letter);
    if (letter == upper || letter == upper - 'A' + 'a') return kind;
  }
  return nullptr;
}

const ArchiveLayout& layout_of(const ArchiveKind& kind, ArchiveReader& archive) {
  for (const ArchiveLayout* layout : kind.layouts) {
    bool all = true;
    for (const Mark& mark : layout->marks) all = all && archive.holds(mark.offset, mark.bytes);
    if (all) return *layout;
  }
  // Each kind's last layout has no marks, so it already matches in the loop.
  return *kind.layouts.back();
}

}  // namespace wmd
