#include "main/update_launcher.hpp"

#include "core/text.hpp"

namespace korvi::shell {

UpdateLauncher choose_update_launcher(const std::filesystem::path& staged) {
    const std::string name = core::ascii_lower(core::path_text(staged.filename()));
    if (name.ends_with(".exe") || name.ends_with(".msi")) {
        return {UpdateLauncher::Kind::WindowsInstaller,
                {.file = staged, .args = {"/S", "/UPDATE", "/R"}, .discard_output = true}};
    }
    if (name.ends_with(".appimage")) {
        return {UpdateLauncher::Kind::AppImage, {.file = staged, .discard_output = true}};
    }
    return {UpdateLauncher::Kind::Opener,
            {.file = "xdg-open",
             .args = {staged.native()},
             .search_path = true,
             .discard_output = true}};
}

}  // namespace korvi::shell
