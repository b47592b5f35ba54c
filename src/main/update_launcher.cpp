#include "main/update_launcher.hpp"

#include "core/text.hpp"

namespace korvi::shell {

UpdateLauncher choose_update_launcher(const std::filesystem::path& staged) {
    const std::string name = core::ascii_lower(core::path_text(staged.filename()));
    if (name.ends_with(".exe") || name.ends_with(".msi")) {
        return {UpdateLauncher::Kind::WindowsInstaller,
                {.file = staged,
                 .args = {"/S", "/UPDATE", "/R"},
                 .out = core::StdStream::Null,
                 .err = core::StdStream::Null}};
    }
    if (name.ends_with(".appimage")) {
        return {UpdateLauncher::Kind::AppImage,
                {.file = staged, .out = core::StdStream::Null, .err = core::StdStream::Null}};
    }
    return {UpdateLauncher::Kind::Opener,
            {.file = "xdg-open",
             .args = {staged.native()},
             .search_path = true,
             .out = core::StdStream::Null,
             .err = core::StdStream::Null}};
}

}  // namespace korvi::shell
