#pragma once
// Opacity of other programs' windows.

#include <cstdint>
#include <optional>

// Makes the window layered with one constant alpha (left out or outside
// 0..255: 255). Its extended style gains WS_EX_LAYERED and keeps every
// other bit. A window that draws itself with per-pixel alpha is left as it
// is. Silent on any failure; outside the NT family it changes nothing.
void SetWindowOpacity(int32_t handle, std::optional<int32_t> alpha = std::nullopt);
