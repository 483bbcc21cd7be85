// A reader that reaches up into the output layer.
#pragma once

#include "output/entries.h"
