/*
 * Starts the program again as a detached process that opens on a checked panel address. The
 * address check comes first, so a refused address starts nothing.
 */
#include <filesystem>
#include <system_error>

#include "core/os_error.hpp"
#include "main/detached_process.hpp"
#include "main/panel_address.hpp"
#include "main/window_commands.hpp"

namespace korvi::shell {

fw::CommandResult open_app_window_using(std::string_view url, const std::string& executable) {
    auto address = panel_address(url, kOpenAppWindowMessages);
    if (!address) return std::unexpected(address.error());
    std::error_code error;
    // The link's target only supplies the program name in argv[0]; the process itself is started
    // through `executable`. A path that is not a symbolic link sets `error` and ends the command.
    std::filesystem::path program_path = std::filesystem::read_symlink(executable, error);
    if (error) return core::os_failure(error.value());
    // The new process takes the address as its start address.
    const std::string argv[] = {program_path.string(), *address};
    if (auto started = start_detached(executable, argv); !started)
        return std::unexpected(started.error());
    return nullptr;
}

fw::CommandResult open_app_window(std::string_view url) {
    return open_app_window_using(url, "/proc/self/exe");
}

}  // namespace korvi::shell
