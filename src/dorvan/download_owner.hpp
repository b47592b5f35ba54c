#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "dorvan/download_slot.hpp"
#include "framework/app.hpp"

// Which window's download the catalogue slot holds.
namespace korvi::dorvan {

inline constexpr std::string_view kOtherWindowsDownload =
    "another window's download is in progress";

// The refusal text when the slot holds the download of a window other than `caller`.
// The caller holds the slot's mutex.
std::optional<std::string> refusal_for(const DorvanSlot& slot, std::string_view caller);

// Cancels the staging that the window `label` began, if the slot holds one, and frees the
// slot: its staged file is removed, its counters go back to 0. A staging whose install is
// running is left to that install, which frees the slot when it answers.
void release_window_staging(DorvanSlot& slot, std::string_view label);

// Has `window`'s staging cancelled when the window is destroyed.
void release_staging_when_closed(fw::App& app, fw::Window& window);

}  // namespace korvi::dorvan
