#pragma once
#include <cstdint>
#include <span>

#include "framework/app_context.hpp"

namespace korvi::config {

// The default window icon: icons/32x32.png decoded at build time to straight-alpha
// RGBA, rows top to bottom. The pixels are borrowed from constant data.
fw::Icon default_window_icon();

// The same pixels as a byte span (width * height * 4 bytes).
std::span<const std::uint8_t> default_window_icon_pixels();

}  // namespace korvi::config
