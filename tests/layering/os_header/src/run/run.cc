// The run calling the system itself.
#include <unistd.h>

#include <string>
