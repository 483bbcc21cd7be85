// The command tail split into words the way DOS C runtimes split it.
#pragma once

namespace wmd::dos {

// Splits tail in place: blanks (spaces and tabs) separate words, a double
// quote starts or ends a stretch in which blanks are ordinary bytes, and
// the quotes themselves are dropped. Stores a pointer to each word in
// words (at most max) and returns how many there are.
int split_command_tail(char* tail, char** words, int max);

}  // namespace wmd::dos
