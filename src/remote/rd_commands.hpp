#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"

namespace korvi::remote {

// What the remote-desktop commands are judged by: the built-in start address (only a
// remote-desktop build may drive the engine) and where the engine may be installed.
struct RdSetting {
    std::string start_url;
    std::vector<std::filesystem::path> engine_candidates;

    // This program's own: START_URL and the engine locations beside and outside it.
    static RdSetting this_build();
};

inline constexpr std::string_view rd_not_this_app = "not the remote-desktop app";
inline constexpr std::string_view rd_bad_password = "bad password";

// The four page commands, each run on a task worker (they wait for their programs).
fw::CommandResult rd_start(const RdSetting& setting);
fw::CommandResult rd_set_password(const RdSetting& setting, std::string_view password);
fw::CommandResult rd_new_password(const RdSetting& setting);
fw::CommandResult rd_info(const RdSetting& setting);

// The same, with this program's own setting; what the dispatcher calls.
fw::CommandResult rd_start_command();
fw::CommandResult rd_set_password_command(std::string_view password);
fw::CommandResult rd_new_password_command();
fw::CommandResult rd_info_command();

}  // namespace korvi::remote
