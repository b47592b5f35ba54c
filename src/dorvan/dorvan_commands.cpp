#include "dorvan/dorvan_commands.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "core/os_error.hpp"
#include "core/program.hpp"
#include "core/runtime.hpp"
#include "core/text.hpp"
#include "dorvan/appimage_listing.hpp"
#include "dorvan/download_owner.hpp"
#include "dorvan/launch.hpp"
#include "dorvan/package_install.hpp"
#include "dorvan/staging.hpp"

namespace korvi::dorvan {

namespace fs = std::filesystem;

fw::CommandResult dorvan_begin(DorvanSlot& slot, std::string_view caller, std::string_view filename,
                               std::optional<std::uint64_t> total) {
    // Held across the file's creation: another window's begin must not touch the folder.
    std::lock_guard lock(slot.mutex);
    if (auto refused = refusal_for(slot, caller)) return std::unexpected(std::move(*refused));
    auto staged = stage_new_file(kDorvanStagingFolder, filename);
    if (!staged) return std::unexpected(std::move(staged.error()));
    restart_slot(slot, *staged, total);
    slot.owner = std::string(caller);
    ++slot.begins;
    return fw::Json(core::path_text(*staged));
}

fw::CommandResult dorvan_chunk(DorvanSlot& slot, std::string_view caller, std::string data) {
    {
        // Only a begin, a cancel or a window's end change the owner, and those run on the
        // same thread as the chunks; the install's task only frees the slot it held.
        std::lock_guard lock(slot.mutex);
        if (auto refused = refusal_for(slot, caller)) return std::unexpected(std::move(*refused));
    }
    auto progress = append_chunk(slot, std::move(data));
    if (!progress) return std::unexpected(std::move(progress.error()));
    return fw::Json(progress->received);
}

fw::CommandResult dorvan_cancel(DorvanSlot& slot, std::string_view caller) {
    std::lock_guard lock(slot.mutex);
    if (auto refused = refusal_for(slot, caller)) return std::unexpected(std::move(*refused));
    empty_slot(slot);
    slot.owner.reset();
    return nullptr;
}

fw::CommandResult dorvan_install(DorvanSlot& slot, std::string_view caller,
                                 std::optional<std::string> kind) {
    const std::string kind_text = kind.value_or(std::string());

    fs::path staged;
    std::uint64_t total = 0, received = 0, begin = 0;
    {
        // The path leaves the slot before any check, so a staged file is installed once.
        std::lock_guard lock(slot.mutex);
        if (auto refused = refusal_for(slot, caller)) return std::unexpected(std::move(*refused));
        if (!slot.path) return std::unexpected(std::string("no download in progress"));
        staged = *std::exchange(slot.path, std::nullopt);
        total = slot.total;
        received = slot.received;
        begin = slot.begins;
    }
    // Another window may begin once this install has answered, whatever it answers: not
    // before, or its begin would remove or replace the file being installed.
    struct FreeTheSlot {
        DorvanSlot& slot;
        std::uint64_t begin;
        ~FreeTheSlot() {
            std::lock_guard lock(slot.mutex);
            if (slot.begins == begin && !slot.path) slot.owner.reset();
        }
    } free_the_slot{slot, begin};

    struct stat info {};
    const bool complete = ::stat(staged.c_str(), &info) == 0 && info.st_size > 0 &&
                          static_cast<std::uint64_t>(info.st_size) == received &&
                          (total == 0 || total == received);
    if (!complete) {
        ::unlink(staged.c_str());
        return std::unexpected(std::string("incomplete download"));
    }

    auto installed = core::run_blocking([&] { return install_staged_package(staged, kind_text); });
    if (!installed) return std::unexpected(std::move(installed.error().message));
    if (!*installed) return std::unexpected(std::move(installed->error()));
    return (*installed)->to_json();
}

fw::CommandResult dorvan_installed() {
    auto listed = core::run_blocking(list_installed_appimages);
    if (!listed) return std::unexpected(std::move(listed.error().message));
    fw::Json apps = fw::Json::array();
    for (const auto& app : *listed) apps.push_back(app.to_json());
    return apps;
}

fw::CommandResult dorvan_launch(std::string_view path) {
    const std::string_view program = strip_quotes(path);
    if (!names_platform_program(program)) {
        return std::unexpected(std::string("not a Korvi program"));
    }
    // A path with a NUL byte names no file (the system would read it cut short there).
    struct stat info {};
    if (program.find('\0') != std::string_view::npos ||
        ::stat(std::string(program).c_str(), &info) != 0) {
        return std::unexpected(std::string("not installed"));
    }
    // Exactly the file that was looked at: no PATH search.
    if (auto started = core::start_unwaited(core::Program{.file = std::string(program)});
        !started) {
        return core::os_failure(started.error());
    }
    return nullptr;
}

}  // namespace korvi::dorvan
