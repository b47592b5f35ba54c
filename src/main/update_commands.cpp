#include "main/update_commands.hpp"

#include <sys/stat.h>

#include <mutex>

#include "core/os_error.hpp"
#include "core/text.hpp"
#include "dorvan/staging.hpp"
#include "main/update_exit.hpp"
#include "main/update_launcher.hpp"
#include "main/update_progress.hpp"

namespace korvi::shell {

namespace fs = std::filesystem;

fw::CommandResult update_begin(dorvan::UpdateSlot& slot, std::string_view filename,
                               std::optional<std::uint64_t> total) {
    auto staged = dorvan::begin_staging(slot, dorvan::kUpdateStagingFolder, filename, total);
    if (!staged) return std::unexpected(std::move(staged.error()));
    return fw::Json(core::path_text(*staged));
}

fw::CommandResult update_chunk(fw::App& app, dorvan::UpdateSlot& slot, std::string data) {
    auto progress = dorvan::append_chunk(slot, std::move(data));  // decoded in place
    if (!progress) return std::unexpected(std::move(progress.error()));
    // The slot is released by now.
    emit_update_progress(app, progress->received, progress->total);
    return fw::Json(progress->received);
}

fw::CommandResult update_install(fw::App& app, dorvan::UpdateSlot& slot) {
    fs::path staged;
    std::uint64_t total = 0, received = 0;
    {
        // Only copied: the slot keeps its download, so a failed install can be retried.
        std::lock_guard lock(slot.mutex);
        if (!slot.path) return std::unexpected(std::string("no download in progress"));
        staged = *slot.path;
        total = slot.total;
        received = slot.received;
    }

    struct stat info {};
    if (::stat(staged.c_str(), &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) != received) {
        return std::unexpected(std::string("incomplete download"));
    }
    if (total != 0 && total != received) return std::unexpected(std::string("size mismatch"));

    const UpdateLauncher launcher = choose_update_launcher(staged);
    if (launcher.kind == UpdateLauncher::Kind::AppImage) {
        if (::stat(staged.c_str(), &info) == 0) ::chmod(staged.c_str(), 0755);
    }
    if (auto started = core::start_unwaited(launcher.program); !started) {
        return std::unexpected("Failed to start installer: " +
                               core::os_error_text(started.error()));
    }

    start_delayed_exit(app);
    return fw::Json(core::path_text(staged));
}

}  // namespace korvi::shell
