#pragma once
#include "core/unique_fd.hpp"

namespace korvi::dorvan {

using core::UniqueFd;

}  // namespace korvi::dorvan
