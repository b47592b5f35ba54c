#include "remote/rd_commands.hpp"

#include <string.h>

#include "core/os_error.hpp"
#include "core/program.hpp"
#include "korvi/build_settings.hpp"
#include "remote/rd_engine.hpp"
#include "remote/rd_info.hpp"
#include "remote/rd_password.hpp"

namespace korvi::remote {
namespace {

std::unexpected<std::string> fail(std::string_view text) {
    return std::unexpected(std::string(text));
}

// Runs a program with inherited streams and waits; its exit status is not looked at.
fw::CommandResult run_to_end(core::Program& run) {
    auto status = core::run_and_wait(run);
    if (!status) return core::os_failure(status.error());
    return nullptr;
}

}  // namespace

RdSetting RdSetting::this_build() {
    return {std::string(build::kStartUrl), rd_engine_candidates(running_program_path())};
}

fw::CommandResult rd_start(const RdSetting& setting) {
    if (!is_remote_desktop_build(setting.start_url)) return fail(rd_not_this_app);
    core::Program run{.file = "systemctl",
                      .args = {"--user", "start", "korvi-remote-desktop.service"},
                      .search_path = true};
    return run_to_end(run);
}

fw::CommandResult rd_set_password(const RdSetting& setting, std::string_view password) {
    if (!is_remote_desktop_build(setting.start_url)) return fail(rd_not_this_app);
    if (!rd_password_allowed(password)) return fail(rd_bad_password);
    const auto engine = find_rd_engine(setting.engine_candidates);
    if (!engine) return fail(rd_engine_missing);

    core::Program run{.file = "pkexec", .search_path = true};
    run.args.reserve(3);
    run.args.push_back(engine->string());
    run.args.emplace_back("--password");
    run.args.emplace_back(password);
    auto result = run_to_end(run);
    // The password is kept nowhere: wipe our one copy of it.
    std::string& copy = run.args.back();
    explicit_bzero(copy.data(), copy.size());
    return result;
}

fw::CommandResult rd_new_password(const RdSetting& setting) {
    if (!is_remote_desktop_build(setting.start_url)) return fail(rd_not_this_app);
    const auto engine = find_rd_engine(setting.engine_candidates);
    if (!engine) return fail(rd_engine_missing);
    auto output = run_rd_engine(*engine, "--korvi-new-password");
    if (!output) return std::unexpected(std::move(output.error()));
    return nullptr;
}

fw::CommandResult rd_info(const RdSetting& setting) {
    if (!is_remote_desktop_build(setting.start_url)) return fail(rd_not_this_app);
    const auto engine = find_rd_engine(setting.engine_candidates);
    if (!engine) return rd_info_not_installed();
    auto output = run_rd_engine(*engine, "--korvi-info");
    if (!output) return std::unexpected(std::move(output.error()));
    return rd_info_from_output(*output);
}

fw::CommandResult rd_start_command() {
    return rd_start(RdSetting::this_build());
}
fw::CommandResult rd_set_password_command(std::string_view password) {
    return rd_set_password(RdSetting::this_build(), password);
}
fw::CommandResult rd_new_password_command() {
    return rd_new_password(RdSetting::this_build());
}
fw::CommandResult rd_info_command() {
    return rd_info(RdSetting::this_build());
}

}  // namespace korvi::remote
