// A platform file that leans on a layer of the tool.
#pragma once

#include "archive/kind.h"
