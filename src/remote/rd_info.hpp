#pragma once
#include <string_view>

#include "framework/json.hpp"

namespace korvi::remote {

// The line of the engine's output that carries its info object: the first line that,
// without leading white space, is not empty and begins with "{"; "{}" when there is none.
std::string_view pick_rd_info_line(std::string_view output);

// The info answer of an engine that ran: the object it printed (an empty one when the
// picked line does not parse as one, or nests deeper than 512 levels), with `installed`
// true, and `id` null unless `service` is exactly true.
fw::Json rd_info_from_output(std::string_view output);

// The info answer when no engine is installed.
fw::Json rd_info_not_installed();

}  // namespace korvi::remote
