#pragma once
// The NT family test on a version record, in its two halves. No Windows here.

#include <cstdint>

// NT 5.0 and later, and NT 4.0 and earlier. Other platforms pass neither.
bool IsNtFiveOrLater(uint32_t platformId, uint32_t majorVersion);
bool IsNtFourOrEarlier(uint32_t platformId, uint32_t majorVersion);
