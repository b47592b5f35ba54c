#pragma once
#include <filesystem>
#include <optional>

namespace korvi::dorvan {

// `Applications` under HOME, or nothing when HOME is unset or not valid UTF-8.
std::optional<std::filesystem::path> applications_folder();

}  // namespace korvi::dorvan
