// What the engine tells the worker, as JSON texts (the fields are the
// worker's contract with the engine). Console texts go as arrays of their
// Shift JIS byte values.
#pragma once

#include <string>
#include <string_view>

#include "output/entries.h"
#include "output/packing.h"
#include "refusal.h"

namespace wmd {

// {"not-found":[bytes], ...}: every failure the core knows, by name.
std::string failures_answer();

// The contents read (kind, layout, kind message, count, and each entry's
// place, name under this base name, and WAVE format), or the failure that
// ends the run with what the tool printed before it, the kind if it was
// decided, and the refusal's reason.
std::string open_answer(const ArchiveContents& c, std::string_view base, const Refusal& refusal = {});

// A pack the core refused: the problem and what it names (the input, the
// entry, the WAVE file's facts), or the plan: its segments after the
// directory, and the archive it makes as open_answer gives one.
std::string pack_answer(const PackRefusal& refusal, const PackPlan& plan,
                        const ArchiveContents& made, std::string_view base);

}  // namespace wmd
