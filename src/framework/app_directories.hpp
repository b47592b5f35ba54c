#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_context.hpp"

namespace korvi::fw {

// The folder a page names by number: 1 audio, 2 cache, 3 config, 4 data, 5 local data,
// 6 documents, 7 downloads, 8 pictures, 9 public, 10 videos, 11 resources, 12 temporary,
// 13 app config, 14 app data, 15 app local data, 16 app cache, 17 app log, 18 desktop,
// 19 executables, 20 fonts, 21 home, 22 runtime, 23 templates. The base folders follow the
// XDG variables as GLib reads them; the app folders are those joined with the identifier.
// Fails "unknown directory" for any other number and "unknown path" for a folder that
// cannot be known (no runtime folder set). Reads the user-dirs file on first use: call it
// off the main thread. The answer is text (invalid UTF-8 replaced by U+FFFD).
std::expected<std::string, std::string> known_folder(const AppContext& context, double number);

// The folders that belong to the application itself, as bytes: its config, data and cache
// folders and the resources folder (left out when it cannot be known).
std::vector<std::string> app_owned_folders(std::string_view identifier);

}  // namespace korvi::fw
