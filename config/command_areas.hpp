#pragma once
#include <span>
#include <string_view>

namespace korvi::config {

// The commands of one area of the catalogue. `granted` are the commands whose "allow-"
// permissions make the area's default bundle, in bundle order; `refused` are the area's
// other commands. Together they are all the commands of the area.
struct CommandArea {
    std::string_view key;  // "core:window"
    std::span<const std::string_view> granted;
    std::span<const std::string_view> refused;
};

// The application's own command names.
std::span<const std::string_view> own_commands();

// The framework's core areas. The area "core" itself has no commands; its default bundle
// is the default bundles of these areas in the order of core_bundle_order().
std::span<const CommandArea> core_command_areas();
std::span<const std::string_view> core_bundle_order();

}  // namespace korvi::config
