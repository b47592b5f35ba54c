#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace korvi::fw {

// An image as 8-bit RGBA, straight (not premultiplied) alpha, rows packed top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes a PNG, JPEG or ICO file's bytes with gdk-pixbuf. The format is told by the file's
// first bytes and only that format's loader is used, so no other gdk-pixbuf loader ever sees
// page data. Anything else answers "Unrecognized image file format"; a broken image answers
// the decoder's message. Safe on any thread.
std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t> bytes);

}  // namespace korvi::fw
