#pragma once
#include <optional>
#include <string>

namespace korvi::shell {

struct SizeBounds {
    double min_width, max_width, min_height, max_height;
};

// Resizing a window may go down to 320 × 240; a new panel window starts at least 480 × 360.
inline constexpr SizeBounds kResizeBounds{320, 7680, 240, 4320};
inline constexpr SizeBounds kNewWindowBounds{480, 7680, 360, 4320};
inline constexpr double kDefaultWidth = 1280;
inline constexpr double kDefaultHeight = 800;

struct LogicalSize {
    double width, height;
};

// The requested size (1280 × 800 for what is absent), each side clamped to `bounds`.
LogicalSize bounded_size(std::optional<double> width, std::optional<double> height,
                         const SizeBounds& bounds);

inline constexpr std::size_t kMaxLabelLength = 48;
inline constexpr const char* kDefaultPanelLabel = "korvi-game";

// A further panel window's label: the requested label (korvi-game when absent) cut to its
// first 48 ASCII letters, digits, '-' and '_'; korvi-game when nothing is left.
std::string panel_window_label(const std::optional<std::string>& requested);

}  // namespace korvi::shell
