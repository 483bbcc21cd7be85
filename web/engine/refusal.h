// Why the tool refused an archive as of no kind it knows: the tool says
// only "ファイル形式が判断できません。", and the page says what was wrong.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/entries.h"
#include "platform/files.h"

namespace wmd {

struct Refusal {
  // "short-name", "kind-letter", "empty", "too-many" or "directory-cut";
  // null for contents that were read.
  const char* reason = nullptr;
  uint32_t count = 0;  // for "too-many": the entries the directory claims
};

// For contents that read_contents read from file under filename: the first
// reason that holds, from the name's kind letter to the directory.
Refusal refusal_of(ArchiveFile& file, std::string_view filename, const ArchiveContents& c);

}  // namespace wmd
