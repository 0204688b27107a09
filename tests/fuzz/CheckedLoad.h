#pragma once
// What both fuzz targets ask of the loader: a failed load says why, and a
// loaded song keeps every promise XmSong.h makes, which the replayer and the
// mixer rely on without checking again. A broken promise stops the run with
// a line naming it.

#include <cstddef>
#include <cstdint>

#include "xm/XmLoader.h"

namespace xmfuzz {

// Loads the image; null when it is not a module. Traps on a broken promise.
std::unique_ptr<const xm::Song> CheckedLoad(const uint8_t* data, size_t size);

}  // namespace xmfuzz
