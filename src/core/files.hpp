#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

// File helpers shared by the installers and the shared sign-in code. Failures carry errno.
namespace korvi::core {

// Writes every byte, through short and interrupted writes.
std::expected<void, int> write_all(int fd, std::string_view bytes);

// The whole content of a small regular file (read whole, into memory). A pipe or device in
// the file's place is never waited on: it is refused as not a regular file (EINVAL). A link
// is followed; callers that must not follow one check the folder it sits in
// (check_own_folder) or create with O_NOFOLLOW.
std::expected<std::string, int> read_regular_file(const std::filesystem::path& path);

// A folder that must be our own, opened as itself (a link at its name is opened, never
// followed) with what the checks found, so each caller answers its own way.
struct OwnFolderCheck {
    UniqueFd fd;  // an O_PATH descriptor of what the name holds
    bool is_link = false;
    bool is_folder = false;
    bool is_ours = false;  // owned by this process's effective user
    unsigned mode = 0;     // its permission bits

    bool own() const { return !is_link && is_folder && is_ours; }
};
std::expected<OwnFolderCheck, int> check_own_folder(const std::filesystem::path& folder);

// Narrows an own folder to 0700 when it has any other bits, so nobody else can put or swap a
// file in it; answers 0 or the errno.
int keep_owner_only(const OwnFolderCheck& folder);

}  // namespace korvi::core
