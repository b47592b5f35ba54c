#include "main/window_bounds.hpp"

#include <algorithm>

namespace korvi::shell {
namespace {

double clamp_side(double value, double lower, double upper) {
    return std::min(upper, std::max(lower, value));
}

bool allowed_in_label(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

LogicalSize bounded_size(std::optional<double> width, std::optional<double> height,
                         const SizeBounds& bounds) {
    return {clamp_side(width.value_or(kDefaultWidth), bounds.min_width, bounds.max_width),
            clamp_side(height.value_or(kDefaultHeight), bounds.min_height, bounds.max_height)};
}

std::string panel_window_label(const std::optional<std::string>& requested) {
    // Non-ASCII characters are dropped whole: none of their UTF-8 bytes is allowed.
    std::string label;
    for (char c : requested.value_or(kDefaultPanelLabel)) {
        if (label.size() == kMaxLabelLength) break;
        if (allowed_in_label(c)) label.push_back(c);
    }
    return label.empty() ? std::string(kDefaultPanelLabel) : label;
}

}  // namespace korvi::shell
