#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvi::fw {

// `<folder of the program>/../share/korvi-lantel`: the data installed beside the program.
std::string resources_folder();

// The folders that belong to the application itself: the XDG config, data and cache folders
// (data standing for local data as well) joined with `identifier`, and the resources folder.
std::vector<std::string> app_owned_folders(std::string_view identifier);

}  // namespace korvi::fw
