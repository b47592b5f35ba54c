#pragma once
#include <string>

namespace korvi::fw {

// `<folder of the program>/../share/korvi-lantel`: the data installed beside the program.
std::string resources_folder();

}  // namespace korvi::fw
