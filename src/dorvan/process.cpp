#include "dorvan/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "core/child_wait.hpp"

extern char** environ;

namespace korvi::dorvan {

namespace {

// Owns posix_spawn's attributes and file actions. The child starts with every signal at
// its default and none blocked, whatever this process's threads have set up, and inherits
// no descriptor beyond 0, 1 and 2.
class SpawnSetup {
  public:
    SpawnSetup() {
        attributes_made_ = ::posix_spawnattr_init(&attributes_) == 0;
        actions_made_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        if (!attributes_made_ || !actions_made_) return;
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ok_ = ::posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              ::posix_spawnattr_setflags(&attributes_,
                                         POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
              ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
    }
    ~SpawnSetup() {
        if (actions_made_) ::posix_spawn_file_actions_destroy(&actions_);
        if (attributes_made_) ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    bool ok() const { return ok_; }
    posix_spawnattr_t* attributes() { return &attributes_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }

  private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
    bool attributes_made_ = false;
    bool actions_made_ = false;
    bool ok_ = false;
};

// A word with a NUL byte would reach the program cut short at that byte, so such a
// program is not started.
bool has_nul(std::string_view word) {
    return word.find('\0') != std::string_view::npos;
}

std::expected<pid_t, int> spawn(const Program& program) {
    if (has_nul(program.file.native())) return std::unexpected(EINVAL);
    for (const auto& arg : program.args) {
        if (has_nul(arg)) return std::unexpected(EINVAL);
    }

    std::vector<std::string> words;
    words.reserve(program.args.size() + 1);
    words.push_back(program.file.native());
    words.insert(words.end(), program.args.begin(), program.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (!setup.ok()) return std::unexpected(ENOMEM);
    if (program.discard_output) {
        if (int err = ::posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO,
                                                         "/dev/null", O_WRONLY, 0);
            err != 0) {
            return std::unexpected(err);
        }
        if (int err =
                ::posix_spawn_file_actions_adddup2(setup.actions(), STDOUT_FILENO, STDERR_FILENO);
            err != 0) {
            return std::unexpected(err);
        }
    }

    pid_t pid = 0;
    const char* file = program.file.c_str();
    // glibc reports a failed exec as posix_spawn's own result.
    int err =
        program.search_path
            ? ::posix_spawnp(&pid, file, setup.actions(), setup.attributes(), argv.data(), environ)
            : ::posix_spawn(&pid, file, setup.actions(), setup.attributes(), argv.data(), environ);
    if (err != 0) return std::unexpected(err);
    return pid;
}

}  // namespace

std::expected<void, int> start_unwaited(const Program& program) {
    auto pid = spawn(program);
    if (!pid) return std::unexpected(pid.error());
    core::collect_when_it_ends(*pid);
    return {};
}

std::expected<int, int> run_and_wait(const Program& program) {
    auto pid = spawn(program);
    if (!pid) return std::unexpected(pid.error());
    return core::wait_for_child(*pid);
}

int exit_code_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace korvi::dorvan
