#pragma once
#include <filesystem>

#include "core/program.hpp"

namespace korvi::shell {

// How a staged update installer is started, chosen by its file name (any case).
struct UpdateLauncher {
    enum class Kind { WindowsInstaller, AppImage, Opener } kind;
    core::Program program;  // output discarded
};

// ".exe"/".msi": the file itself with "/S", "/UPDATE", "/R"; ".appimage": the file itself
// (made executable first); anything else: `xdg-open` with the path.
UpdateLauncher choose_update_launcher(const std::filesystem::path& staged);

}  // namespace korvi::shell
