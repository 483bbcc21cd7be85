// Which kind an archive is, and which of its kind's layouts it has.
#pragma once

#include <string_view>

#include "archive/kinds.h"
#include "archive/reader.h"

namespace wmd {

// The kind follows from one byte of the name, the third from its end,
// whatever the archive holds; null when that byte names no kind.
const ArchiveKind* kind_of_name(std::string_view filename);

// The first of the kind's layouts whose marks all stand in the archive; the
// end of the archive counts as a mismatch.
const ArchiveLayout& layout_of(const ArchiveKind& kind, ArchiveReader& archive);

}  // namespace wmd
