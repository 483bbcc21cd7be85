#include "platform/console_pause.h"

namespace wmd {

bool pause_before_exit(const ConsoleOwners& owners) {
  // A shell that started the run shares its console and keeps it open; a
  // redirected stream means someone arranged the run and will read it.
  return owners.output_on_window && owners.input_on_window && owners.processes == 1;
}

}  // namespace wmd
