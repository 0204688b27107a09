#pragma once
// Helpers for the player tests, which build their songs with the XM writer.

#include <cstdint>
#include <memory>
#include <vector>

#include "xm/XmLoader.h"
#include "tools/xmwriter/XmWriter.h"

namespace xmtest {

// A square wave of the given length, full scale.
std::vector<int16_t> SquareWave(int32_t frames, int32_t period);
// Loads an image that must load; fails the test otherwise.
std::unique_ptr<const xm::Song> MustLoad(const std::vector<uint8_t>& image);

}  // namespace xmtest
