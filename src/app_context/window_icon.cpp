#include "app_context/window_icon.hpp"

#include "app_context/generated_data.hpp"

namespace korvi::config {

fw::Icon default_window_icon() {
    return fw::Icon{.rgba = generated::kWindowIconRgba,
                    .width = generated::kWindowIconWidth,
                    .height = generated::kWindowIconHeight};
}

std::span<const std::uint8_t> default_window_icon_pixels() {
    return {generated::kWindowIconRgba, generated::kWindowIconSize};
}

}  // namespace korvi::config
