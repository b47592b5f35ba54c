#include "main/detached_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <vector>

#include "core/os_error.hpp"
#include "framework/child_watch.hpp"

extern char** environ;

namespace korvi::shell {
namespace {

// posix_spawn's attribute and file-action records, destroyed with their scope.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with default signal handling and no blocked signals, whatever
        // this process's threads have set up, and inherits no descriptor beyond 0, 1, 2.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::expected<void, std::string> start_detached(const std::string& program,
                                                std::span<const std::string> argv) {
    std::vector<char*> words;
    words.reserve(argv.size() + 1);
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(),
                            words.data(), environ);
    if (error != 0) return std::unexpected(core::os_error_text(error));
    fw::reap_on_main_loop(pid);
    return {};
}

}  // namespace korvi::shell
