#pragma once
// The three credit lines the About window types, joined by "|".

#include "app/base/Text.h"

extern const Text CreditsText;
