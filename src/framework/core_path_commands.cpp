/*
 * Answers the page's path commands by passing text to the shared POSIX path helpers and wrapping
 * the result as JSON. Most rows answer at once on the main thread. Looking up a known folder runs
 * off the main thread instead, so its body must not touch GTK objects. The helpers are called
 * through the path alias because several bodies share their names, and an unqualified call would
 * find the body itself.
 */
#include <glib.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/posix_path.hpp"
#include "core/text.hpp"
#include "framework/app_directories.hpp"
#include "framework/call_args.hpp"
#include "framework/core_area_tables.hpp"
#include "framework/core_args.hpp"
#include "framework/gtk_app.hpp"

namespace korvi::fw {
namespace {

using namespace args;
namespace path = core::posix_path;

// Compares whole segments between slashes: "a/../b" yields "a" and then "..", so it is true, while
// "a..b" is one ordinary segment. The loop runs while start equals the size too, so the empty
// segment after a trailing slash is visited and substr stays in range.
bool has_parent_step(std::string_view relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

CommandResult resolve_directory(AppImpl& app, double directory,
                                std::optional<std::string> relative) {
    auto folder = known_folder(app.context(), directory);
    if (!folder) return std::unexpected(std::move(folder.error()));
    if (!relative) return Answer(Json(*folder));
    // Any ".." segment is refused, even in "a/../b", which would end inside the folder. An
    // absolute path is refused too.
    if (path::is_absolute(*relative) || has_parent_step(*relative)) {
        return std::unexpected("path must stay inside the folder");
    }
    const std::string parts[] = {*folder, *relative};
    return Answer(Json(path::join(parts)));
}

// Against the program's current folder (read as text, as every answer is).
CommandResult resolve(std::vector<std::string> paths) {
    // Stays empty if GLib returns no folder; otherwise the handle frees GLib's string after the
    // copy.
    std::string current;
    if (GCharPtr folder{g_get_current_dir()}) current = core::lossy_utf8(folder.get());
    return Answer(Json(path::resolve(paths, current)));
}

CommandResult join(std::vector<std::string> paths) {
    return Answer(Json(path::join(paths)));
}

CommandResult normalize(std::string text) {
    return Answer(Json(path::normalize(text)));
}

CommandResult dirname(std::string text) {
    return Answer(Json(path::dirname(text)));
}

CommandResult extname(std::string text) {
    return Answer(Json(path::extname(text)));
}

// A missing ext is not an error.
CommandResult basename(std::string text, std::optional<std::string> ext) {
    return Answer(Json(path::basename(text, ext.value_or(""))));
}

CommandResult is_absolute(std::string text) {
    return Answer(Json(path::is_absolute(text)));
}

constexpr std::array kCommands = std::to_array<CoreCommand>({
    {"resolve_directory",
     off_main<resolve_directory, Framework, F64<"directory">, OptionalText<"path">>},
    {"resolve", now<resolve, Texts<"paths">>},
    {"normalize", now<normalize, Text<"path">>},
    {"join", now<join, Texts<"paths">>},
    {"dirname", now<dirname, Text<"path">>},
    {"extname", now<extname, Text<"path">>},
    {"basename", now<basename, Text<"path">, OptionalText<"ext">>},
    {"is_absolute", now<is_absolute, Text<"path">>},
});

}  // namespace

std::span<const CoreCommand> core_path_commands() {
    return kCommands;
}

}  // namespace korvi::fw
