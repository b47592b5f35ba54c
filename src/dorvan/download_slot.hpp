#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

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
struct DorvanSlot : DownloadSlot {};

}  // namespace korvi::dorvan
