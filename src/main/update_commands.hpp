#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "dorvan/download_slot.hpp"
#include "framework/app.hpp"
#include "framework/json.hpp"

// The self-updater's page commands, called by the dispatcher once it has taken the handles
// and arguments. All three run at once on the main thread and never throw.
namespace korvi::shell {

// korvi_update_begin: answers the staged file's path (text).
fw::CommandResult update_begin(dorvan::UpdateSlot& slot, std::string_view filename,
                               std::optional<std::uint64_t> total);
// korvi_update_chunk: answers the bytes received so far (number) and sends the progress
// event after each successful append.
fw::CommandResult update_chunk(fw::App& app, dorvan::UpdateSlot& slot, std::string data);
// korvi_update_install: checks the staged installer against the slot, starts it, and has
// the application exit with code 0 shortly after; answers the installer's path (text).
fw::CommandResult update_install(fw::App& app, dorvan::UpdateSlot& slot);

}  // namespace korvi::shell
