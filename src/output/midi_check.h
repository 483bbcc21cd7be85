// Whether a file is a Standard MIDI File whose structure holds: "MThd" with
// a header of at least six bytes and a division other than 0, then as many
// "MTrk" chunks as the header declares, at least one, each whole within the
// file; chunks of other types between them are passed over. The page's MIDI
// reader (web/midi/smf.js) refuses the same files on the same grounds, and
// both are held to one table of cases (tests/data/midi_structure.json).
#pragma once

#include "platform/files.h"

namespace wmd {

bool is_standard_midi(ArchiveFile& file);

}  // namespace wmd
