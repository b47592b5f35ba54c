#include "framework/image_decode.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "framework/glib_handles.hpp"

namespace korvi::fw {
namespace {

struct Signature {
    std::string_view magic;
    const char* loader;  // gdk-pixbuf's module name
};

using namespace std::string_view_literals;
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n"sv, "png"},
    Signature{"\xff\xd8\xff"sv, "jpeg"},
    Signature{"\x00\x00\x01\x00"sv, "ico"},
};

std::optional<const char*> loader_for(std::span<const std::uint8_t> bytes) {
    for (const auto& signature : kSignatures) {
        if (bytes.size() >= signature.magic.size() &&
            std::memcmp(bytes.data(), signature.magic.data(), signature.magic.size()) == 0) {
            return signature.loader;
        }
    }
    return std::nullopt;
}

std::string message_or(const GErrorPtr& error, const char* fallback) {
    return error ? std::string(error.message()) : std::string(fallback);
}

// The pixbuf's pixels as packed RGBA; a pixbuf without alpha gets opaque pixels.
RgbaImage packed_rgba(GdkPixbuf* pixbuf) {
    RgbaImage image;
    image.width = gdk_pixbuf_get_width(pixbuf);
    image.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
        const guint8* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const guint8* pixel = row + static_cast<std::size_t>(x) * channels;
            *out++ = pixel[0];
            *out++ = pixel[1];
            *out++ = pixel[2];
            *out++ = alpha ? pixel[3] : 0xff;
        }
    }
    return image;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_image(std::span<const std::uint8_t> bytes) {
    auto loader_name = loader_for(bytes);
    if (!loader_name) return std::unexpected("Unrecognized image file format");
    GErrorPtr error;
    auto loader = GObjectPtr<GdkPixbufLoader>::adopt(
        gdk_pixbuf_loader_new_with_type(*loader_name, error.out()));
    if (!loader) return std::unexpected(message_or(error, "no image decoder for this format"));
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
    // Closing always, so the loader never complains of being dropped unfinished.
    GErrorPtr close_error;
    const bool closed =
        gdk_pixbuf_loader_close(loader.get(), written ? close_error.out() : nullptr);
    if (!written) return std::unexpected(message_or(error, "the image could not be decoded"));
    if (!closed) return std::unexpected(message_or(close_error, "the image could not be decoded"));
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
        return std::unexpected("the image could not be decoded");
    }
    return packed_rgba(pixbuf);
}

}  // namespace korvi::fw
