// A browser engine that takes the base name from the console tool's run.
#include "run/cmdline_path.h"
