#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dorvan/download_slot.hpp"

namespace korvi::dorvan {

// Staging folder names under the temporary directory, one per slot.
inline constexpr std::string_view kUpdateStagingFolder = "korvi-update";
inline constexpr std::string_view kDorvanStagingFolder = "korvi-dorvan";

// TMPDIR when it is set (and not empty), else /tmp.
std::filesystem::path temp_dir();

// The slot's counters right after a successful append.
struct ChunkProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
};

// Starts staging `filename` (after the installer name rule) as a new, empty file in the
// staging folder `folder_name`, and points `slot` at it with the announced `total` and
// nothing received. The folder must be a real folder of ours: a symbolic link or a folder
// owned by someone else is refused, and it is made (or narrowed to) mode 0700. Whatever
// held the file's name is removed and the file created afresh, never through a link.
// Answers the staged path, or a failure text with the slot unchanged.
std::expected<std::filesystem::path, std::string> begin_staging(DownloadSlot& slot,
                                                                std::string_view folder_name,
                                                                std::string_view filename,
                                                                std::optional<std::uint64_t> total);

// The first steps of a begin, without the slot: answers the new, empty staged file's path.
std::expected<std::filesystem::path, std::string> stage_new_file(std::string_view folder_name,
                                                                 std::string_view filename);
// The last step of a begin: points `slot` at `staged` with nothing received. The caller
// holds the slot's mutex.
void restart_slot(DownloadSlot& slot, std::filesystem::path staged,
                  std::optional<std::uint64_t> total);

// Decodes `base64` in its own storage (no second buffer for a chunk of megabytes) and
// appends the bytes to the slot's staged file under the slot's mutex. `received` grows
// only when every byte was written.
std::expected<ChunkProgress, std::string> append_chunk(DownloadSlot& slot, std::string&& base64);

// Empties the slot (total and received back to 0) and removes its staged file, if any.
// The caller holds the slot's mutex.
void empty_slot(DownloadSlot& slot);

}  // namespace korvi::dorvan
