// The naming rules, where the engine should have found them.
#pragma once
