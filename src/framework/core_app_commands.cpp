#include <array>
#include <fstream>
#include <string>

#include "framework/app_folders.hpp"
#include "framework/call_args.hpp"
#include "framework/core_area_tables.hpp"
#include "framework/core_args.hpp"
#include "framework/gtk_app.hpp"
#include "framework/scheme_names.hpp"

namespace korvi::fw {
namespace {

using namespace args;

CommandResult name(AppImpl& app) {
    return Answer(Json(app.context().name));
}

CommandResult version(AppImpl& app) {
    return Answer(Json(app.context().version));
}

CommandResult identifier(AppImpl& app) {
    return Answer(Json(app.context().identifier));
}

CommandResult framework_version() {
    return Answer(Json(std::string(kFrameworkVersion)));
}

// Each package installs a one-word marker ("deb", "rpm") in the program's data folder; a
// build tree or a hand install has none.
CommandResult bundle_type() {
    const std::string folder = resources_folder();
    if (folder.empty()) return nullptr;
    std::ifstream marker(folder + "/bundle-type", std::ios::binary);
    if (!marker) return nullptr;
    std::string word;
    if (!(marker >> word)) return nullptr;
    return Answer(Json(word));
}

// Linux has no application-level events: listeners are accepted and never called.
CommandResult accept_listener(std::string, std::uint64_t) {
    return nullptr;
}

CommandResult supports_multiple_windows() {
    return Answer(Json(true));
}

constexpr std::array kCommands = std::to_array<CoreCommand>({
    {"name", now<name, Framework>},
    {"version", now<version, Framework>},
    {"identifier", now<identifier, Framework>},
    {"framework_version", now<framework_version>},
    {"bundle_type", off_main<bundle_type>},
    {"register_listener", now<accept_listener, Text<"event">, Count<"handler">>},
    {"remove_listener", now<accept_listener, Text<"event">, Count<"handler">>},
    {"supports_multiple_windows", now<supports_multiple_windows>},
});

}  // namespace

std::span<const CoreCommand> core_app_commands() {
    return kCommands;
}

}  // namespace korvi::fw
