#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_context/app_context.hpp"
#include "app_context/window_icon.hpp"

namespace korvi::config {
namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

TEST(WindowIcon, IsThe32PixelStraightAlphaImageWithTransparentCorners) {
    const fw::Icon icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    const auto pixels = default_window_icon_pixels();
    ASSERT_EQ(pixels.size(), 4096u);
    EXPECT_EQ(pixels.data(), icon.rgba);  // borrowed, not copied
    for (std::size_t corner : {0u, 31u, 31u * 32u, 32u * 32u - 1u}) {
        for (std::size_t channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(pixels[corner * 4 + channel], 0) << "pixel " << corner;
        }
    }
    // The context's icon is the same borrowed data.
    EXPECT_EQ(build_app_context(embedded_assets())->default_window_icon.rgba, icon.rgba);
}

// gdk-pixbuf decodes the committed PNG on its own; its non-premultiplied RGBA must be the
// build's pixels byte for byte, semi-transparent edge pixels with their full colour.
TEST(WindowIcon, MatchesAnIndependentDecodeOfTheIconFile) {
    const std::string path = std::string(KORVI_SOURCE_DIR) + "/config/icons/32x32.png";
    GError* error = nullptr;
    std::unique_ptr<GdkPixbuf, Unref> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
    ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
    ASSERT_EQ(gdk_pixbuf_get_width(pixbuf.get()), 32);
    ASSERT_EQ(gdk_pixbuf_get_height(pixbuf.get()), 32);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf.get()));
    ASSERT_EQ(gdk_pixbuf_get_n_channels(pixbuf.get()), 4);

    const auto ours = default_window_icon_pixels();
    const guchar* theirs = gdk_pixbuf_read_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    bool saw_translucent_colour = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32 * 4; ++x) {
            ASSERT_EQ(ours[y * 128 + x], theirs[y * stride + x]) << "row " << y << " byte " << x;
        }
        for (int x = 0; x < 32; ++x) {
            const auto* p = &ours[y * 128 + x * 4];
            if (p[3] > 0 && p[3] < 128 && (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])) {
                saw_translucent_colour = true;
            }
        }
    }
    // A colour channel above alpha is impossible in premultiplied data.
    EXPECT_TRUE(saw_translucent_colour);
}

}  // namespace
}  // namespace korvi::config
