// DOS side of the interrupt: the handle of the file being written, which
// must be closed before the file can be removed.
#pragma once

namespace wmd::interrupt {

// The open handle of the watched file, or -1 once it is closed.
void watch_handle(int handle);

}  // namespace wmd::interrupt
