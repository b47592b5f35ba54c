#include "main/detached_process.hpp"

#include "core/os_error.hpp"
#include "core/program.hpp"

namespace korvi::shell {

std::expected<void, std::string> start_detached(const std::string& program,
                                                std::span<const std::string> argv) {
    core::Program run{.file = program};
    if (!argv.empty()) {
        run.name = argv.front();
        run.args.assign(argv.begin() + 1, argv.end());
    }
    if (auto started = core::start_unwaited(run); !started) {
        return core::os_failure(started.error());
    }
    return {};
}

}  // namespace korvi::shell
