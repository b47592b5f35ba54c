#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"

namespace korvi::dorvan {

// One AppImage found in ~/Applications.
struct InstalledApp {
    std::string key;       // the file name
    std::string location;  // the folder joined with the file name
    std::string name;      // the file name up to its first ".AppImage"
    std::string version;   // a version found in the file name, or empty
    fw::Json to_json() const;
};

// The first run of digits and dots in `file_name` that starts with a digit and holds a
// dot, without its leading and trailing dots; empty when there is none.
std::string appimage_version(std::string_view file_name);
// `file_name` up to its first ".AppImage" (exactly this case), or the whole name.
std::string appimage_name(std::string_view file_name);

// The entries of ~/Applications whose names end in ".appimage" (any case), in listing
// order. Nothing (no failure) when HOME is unusable or the folder cannot be read.
std::vector<InstalledApp> list_installed_appimages();

}  // namespace korvi::dorvan
