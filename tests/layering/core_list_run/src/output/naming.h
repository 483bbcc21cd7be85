// The naming rules, which the front ends' core compiles rightly.
#pragma once
