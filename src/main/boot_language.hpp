#pragma once
#include <string>

#include "main/environment.hpp"

namespace korvi::shell {

// The page's language hint: the lower-cased language part of the first of LC_ALL,
// LC_MESSAGES and LANG whose part is exactly two bytes long, else the empty text.
std::string boot_language(const EnvLookup& env);

}  // namespace korvi::shell
