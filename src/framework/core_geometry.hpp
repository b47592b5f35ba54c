#pragma once
// Geometry as the core commands answer it: physical pixels (GTK's logical pixels times the
// scale factor), integers, as {"width","height"} and {"x","y"}.
#include "framework/json.hpp"

namespace korvi::fw {

inline OrderedJson size_json(int logical_width, int logical_height, int scale) {
    return OrderedJson{{"width", logical_width * scale}, {"height", logical_height * scale}};
}

inline OrderedJson position_json(int logical_x, int logical_y, int scale) {
    return OrderedJson{{"x", logical_x * scale}, {"y", logical_y * scale}};
}

}  // namespace korvi::fw
