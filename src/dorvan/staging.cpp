#include "dorvan/staging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "core/files.hpp"
#include "core/os_error.hpp"
#include "dorvan/base64_chunk.hpp"
#include "dorvan/installer_name.hpp"

namespace korvi::dorvan {

namespace fs = std::filesystem;
using core::os_failure;
using core::UniqueFd;

namespace {

// Opens the staging folder, creating it (and its parents) when missing. The folder lives
// in a directory every user can write to, so it must not be a link someone planted and
// must belong to us; and it is kept 0700, so nobody else can put or swap a file in it
// between the download and the install.
std::expected<UniqueFd, std::string> open_staging_folder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);  // mode 0777 before the umask
    if (error) return os_failure(error.value());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_failure(errno);

    auto dir = core::check_own_folder(folder);
    if (!dir) return os_failure(dir.error());
    if (dir->is_link) return os_failure(ELOOP);
    if (!dir->is_folder) return os_failure(ENOTDIR);
    if (!dir->is_ours) return os_failure(EPERM);
    // Exactly 0700, whatever the umask was at its creation or whoever widened it since.
    if (int err = core::keep_owner_only(*dir); err != 0) return os_failure(err);
    return std::move(dir->fd);
}

// A new, empty staged file. Whatever stood under the name is removed first (a link is
// removed itself, never followed), so no file made before the folder was private, nor a
// descriptor someone kept open on one, ever reaches the staged bytes.
std::expected<void, std::string> create_staged_file(int dir, const std::string& name) {
    if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) return os_failure(errno);
    UniqueFd file(
        ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return os_failure(errno);
    if (int err = file.close_checked(); err != 0) return os_failure(err);
    return {};
}

}  // namespace

fs::path temp_dir() {
    const char* value = std::getenv("TMPDIR");
    return value != nullptr && *value != '\0' ? fs::path(value) : fs::path("/tmp");
}

std::expected<fs::path, std::string> stage_new_file(std::string_view folder_name,
                                                    std::string_view filename) {
    auto name = sanitize_installer_name(filename);
    if (!name) return std::unexpected(std::move(name.error()));

    const fs::path folder = temp_dir() / folder_name;
    auto dir = open_staging_folder(folder);
    if (!dir) return std::unexpected(std::move(dir.error()));
    if (auto created = create_staged_file(dir->get(), *name); !created) {
        return std::unexpected(std::move(created.error()));
    }
    return folder / *name;
}

void restart_slot(DownloadSlot& slot, fs::path staged, std::optional<std::uint64_t> total) {
    // An earlier staged file under another name stays where it is.
    slot.path = std::move(staged);
    slot.total = total.value_or(0);
    slot.received = 0;
}

std::expected<fs::path, std::string> begin_staging(DownloadSlot& slot, std::string_view folder_name,
                                                   std::string_view filename,
                                                   std::optional<std::uint64_t> total) {
    auto staged = stage_new_file(folder_name, filename);
    if (!staged) return staged;
    std::lock_guard lock(slot.mutex);
    restart_slot(slot, *staged, total);
    return staged;
}

// Decoded before the slot is looked at: a bad chunk is refused whatever is staged.
std::expected<ChunkProgress, std::string> append_chunk(DownloadSlot& slot, std::string&& base64) {
    if (auto decoded = decode_base64_chunk_in_place(base64); !decoded) {
        return std::unexpected(std::move(decoded.error()));
    }
    const std::string_view bytes = base64;

    // Held across open, write, count and close, so appends to one slot never interleave.
    std::lock_guard lock(slot.mutex);
    if (!slot.path) return std::unexpected(std::string("no download in progress"));

    UniqueFd file(::open(slot.path->c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return os_failure(errno);
    if (auto written = core::write_all(file.get(), bytes); !written)
        return os_failure(written.error());
    // A failed close may mean the data never reached the file: not counted either.
    if (int err = file.close_checked(); err != 0) return os_failure(err);

    slot.received += bytes.size();
    return ChunkProgress{slot.received, slot.total};
}

void empty_slot(DownloadSlot& slot) {
    if (auto staged = std::exchange(slot.path, std::nullopt)) {
        ::unlink(staged->c_str());  // already gone is fine
    }
    slot.total = 0;
    slot.received = 0;
}

}  // namespace korvi::dorvan
