#pragma once
// How the mixer reads a sample between its frames. Its own header, below the
// renderer's public one and the mixer, which both name it.

namespace xm {

enum class Interpolation { Nearest, Linear, Cubic, Sinc };

}  // namespace xm
