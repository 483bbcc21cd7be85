// DOS side of the interrupt: the handle of the file being written, which
// must be closed before the file can be removed; the check for Ctrl-C
// between blocks; the critical-error handler.
#pragma once

namespace wmd::interrupt {

// The open handle of the watched file, or -1 once it is closed.
void watch_handle(int handle);

// Ends the run as Ctrl-C does when DOS saw one during the last call, or,
// with ask_dos, when one was typed while a file is being written (0Bh,
// which costs DOSBox a tenth of a millisecond); call between blocks.
void check_break(bool ask_dos);

// Ends the run when a break DOS raised (int 23h) is waiting for the call it
// interrupted to finish; call before a console write.
void take_waiting_break();

// Int 24h answers Fail from now on.
void install_critical_error_handler();

}  // namespace wmd::interrupt
