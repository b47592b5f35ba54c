#pragma once
// Data the build generates from config/icons and config/dist-stub (see
// src/app_context/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvi::config {

// One front-end file as the build embedded it: its key and its brotli stream.
struct EmbeddedAssetEntry {
    std::string_view key;  // absolute path inside the front-end folder, "/index.html"
    std::span<const std::uint8_t> brotli;
};

namespace generated {

// The window icon, decoded from icons/32x32.png: straight-alpha RGBA, rows top to bottom.
extern const std::uint32_t kWindowIconWidth;
extern const std::uint32_t kWindowIconHeight;
extern const std::size_t kWindowIconSize;
extern const std::uint8_t kWindowIconRgba[];

// Every file of the front-end folder, compressed.
std::span<const EmbeddedAssetEntry> asset_entries();

}  // namespace generated
}  // namespace korvi::config
