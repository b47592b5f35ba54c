#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace korvi::dorvan {

// A download being staged: the staged file, the announced size and what has arrived.
// Every command step holds `mutex` while it reads or changes the fields.
struct DownloadSlot {
    std::mutex mutex;
    std::optional<std::filesystem::path> path;  // the staged file, as the system's path bytes
    std::uint64_t total = 0;                    // announced size, 0 when none was given
    std::uint64_t received = 0;                 // bytes appended so far
};

// The two slots, distinct types so each is its own application-managed state.
struct UpdateSlot : DownloadSlot {};
// Every window's catalogue pages share the one catalogue slot, so it remembers whose
// download it holds; another window's begin, chunk, install or cancel is refused meanwhile.
struct DorvanSlot : DownloadSlot {
    // The label of the window that began the staging, from its begin until its install has
    // answered, it cancels, or the window closes; absent while the slot is free.
    std::optional<std::string> owner;
    std::uint64_t begins = 0;  // counts begins, so a late install frees only its own staging
};

}  // namespace korvi::dorvan
