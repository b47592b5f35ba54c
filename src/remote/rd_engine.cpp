#include "remote/rd_engine.hpp"

#include <system_error>

#include "core/os_error.hpp"
#include "core/program.hpp"
#include "core/text.hpp"

namespace korvi::remote {

bool is_remote_desktop_build(std::string_view start_url) {
    return start_url.find("/app/remote-desktop") != std::string_view::npos;
}

std::vector<std::filesystem::path> rd_engine_candidates(
    const std::optional<std::filesystem::path>& running_program) {
    std::vector<std::filesystem::path> candidates;
    if (running_program && running_program->has_parent_path()) {
        candidates.push_back(running_program->parent_path() / "engine" / "korviremotedesktop");
    }
    candidates.emplace_back("/opt/korvi-remote-desktop/korviremotedesktop");
    candidates.emplace_back("/usr/bin/korviremotedesktop");
    return candidates;
}

std::optional<std::filesystem::path> running_program_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> find_rd_engine(
    std::span<const std::filesystem::path> candidates) {
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::expected<std::string, std::string> run_rd_engine(const std::filesystem::path& engine,
                                                      std::string_view argument) {
    core::Program run{.file = engine.string(), .search_path = true};
    run.args.emplace_back(argument);
    if (engine.has_parent_path()) run.extra_env.emplace_back("APPDIR", engine.parent_path());
    run.in = core::StdStream::Null;

    auto captured = core::run_and_capture(run);
    if (!captured) return core::os_failure(captured.error());
    return std::string(core::trim_white_space(core::lossy_utf8(captured->out)));
}

}  // namespace korvi::remote
