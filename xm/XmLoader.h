#pragma once
// Reads an XM image into the read-only song model.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "xm/XmSong.h"

namespace xm {

struct LoadResult {
    std::unique_ptr<const Song> song;  // null when the image cannot be read
    std::string error;                 // one line naming what is wrong, when song is null
};

// Reads an XM image. Never reads outside [image, image + length) and never
// allocates more than the image can justify.
LoadResult LoadSong(const uint8_t* image, size_t length);

}  // namespace xm
