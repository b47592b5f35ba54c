#include "core/program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/child_wait.hpp"
#include "core/unique_fd.hpp"

extern char** environ;

namespace korvi::core {
namespace {

// Owns one of posix_spawn's set-up objects from its init to its destroy.
template <typename Object, int (*init)(Object*), int (*destroy)(Object*)>
class SpawnSetting {
  public:
    SpawnSetting() { ok_ = init(&object_) == 0; }
    ~SpawnSetting() {
        if (ok_) destroy(&object_);
    }
    SpawnSetting(const SpawnSetting&) = delete;
    SpawnSetting& operator=(const SpawnSetting&) = delete;
    bool ok() const { return ok_; }
    Object* get() { return &object_; }

  private:
    Object object_;
    bool ok_ = false;
};

using FileActions = SpawnSetting<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                 posix_spawn_file_actions_destroy>;
using SpawnAttr = SpawnSetting<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// Where the child's standard streams come from: inherited, the null device, or one end
// of a pipe of ours.
struct ChildStreams {
    StdStream in = StdStream::Inherit;
    StdStream out = StdStream::Inherit;
    StdStream err = StdStream::Inherit;
    int out_pipe = -1;
    int err_pipe = -1;
};

int add_stream(posix_spawn_file_actions_t* actions, int target, StdStream kind, int pipe_end) {
    if (pipe_end >= 0) return posix_spawn_file_actions_adddup2(actions, pipe_end, target);
    if (kind == StdStream::Null) {
        return posix_spawn_file_actions_addopen(actions, target, "/dev/null",
                                                target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    return 0;
}

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view item(*entry);
        const std::string_view name = item.substr(0, item.find('='));
        bool replaced = false;
        for (const auto& [key, value] : extra) replaced = replaced || name == key;
        if (!replaced) env.emplace_back(item);
    }
    for (const auto& [key, value] : extra) env.push_back(key + "=" + value);
    return env;
}

// A word with a NUL byte would reach the program cut short at that byte (a password or a
// text silently shortened).
bool has_nul(std::string_view word) {
    return word.find('\0') != std::string_view::npos;
}

std::expected<pid_t, int> spawn(const Program& run, const ChildStreams& streams) {
    if (has_nul(run.file) || (run.name && has_nul(*run.name))) return std::unexpected(EINVAL);
    for (const auto& arg : run.args) {
        if (has_nul(arg)) return std::unexpected(EINVAL);
    }
    for (const auto& [key, value] : run.extra_env) {
        if (has_nul(key) || has_nul(value)) return std::unexpected(EINVAL);
    }

    FileActions actions;
    SpawnAttr attr;
    if (!actions.ok() || !attr.ok()) return std::unexpected(ENOMEM);

    int rc = add_stream(actions.get(), 0, streams.in, -1);
    if (rc == 0) rc = add_stream(actions.get(), 1, streams.out, streams.out_pipe);
    if (rc == 0) rc = add_stream(actions.get(), 2, streams.err, streams.err_pipe);
    // The child gets only its three standard streams, whatever else this process holds.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
    if (rc != 0) return std::unexpected(rc);

    // Every signal at its default and none blocked, whatever this process's threads have set
    // up (an ignored SIGPIPE or SIGINT would otherwise pass to the program).
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    rc = posix_spawnattr_setsigdefault(attr.get(), &all);
    if (rc == 0) rc = posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc != 0) return std::unexpected(rc);

    std::vector<char*> argv;
    argv.reserve(run.args.size() + 2);
    argv.push_back(const_cast<char*>(run.name ? run.name->c_str() : run.file.c_str()));
    for (const auto& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> env_storage;
    std::vector<char*> envp;
    char** env = environ;
    if (!run.extra_env.empty()) {
        env_storage = environment_with(run.extra_env);
        for (auto& item : env_storage) envp.push_back(item.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    pid_t pid = -1;
    // glibc reports a failed exec as posix_spawn's own result.
    rc = run.search_path
             ? posix_spawnp(&pid, run.file.c_str(), actions.get(), attr.get(), argv.data(), env)
             : posix_spawn(&pid, run.file.c_str(), actions.get(), attr.get(), argv.data(), env);
    if (rc != 0) return std::unexpected(rc);
    return pid;
}

std::expected<ExitStatus, int> wait_for(pid_t pid) {
    auto status = wait_for_child(pid);
    if (!status) return std::unexpected(status.error());
    return ExitStatus{*status};
}

// Reads both pipes until each has reached its end.
int drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    char buffer[16384];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                fds[i].fd = -1;
                --open_count;
            } else if (errno != EINTR && errno != EAGAIN) {
                return errno;
            }
        }
    }
    return 0;
}

}  // namespace

bool ExitStatus::exited_with_zero() const {
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

int ExitStatus::exit_code() const {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::expected<ExitStatus, int> run_and_wait(const Program& run) {
    auto pid = spawn(run, {run.in, run.out, run.err});
    if (!pid) return std::unexpected(pid.error());
    return wait_for(*pid);
}

std::expected<void, int> start_unwaited(const Program& run) {
    auto pid = spawn(run, {run.in, run.out, run.err});
    if (!pid) return std::unexpected(pid.error());
    collect_when_it_ends(*pid);
    return {};
}

std::expected<CapturedRun, int> run_and_capture(const Program& run) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(errno);
    UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::unexpected(errno);
    UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

    ChildStreams streams{run.in, StdStream::Inherit, StdStream::Inherit, out_write.get(),
                         err_write.get()};
    auto pid = spawn(run, streams);
    if (!pid) return std::unexpected(pid.error());
    // Our copies of the write ends must go, or the reads would never see an end.
    out_write.reset();
    err_write.reset();

    CapturedRun captured;
    const int read_error = drain(out_read.get(), err_read.get(), captured.out, captured.err);
    // Closing our read ends lets a child blocked on a full pipe end before we wait for it.
    out_read.reset();
    err_read.reset();
    auto status = wait_for(*pid);
    if (read_error != 0) return std::unexpected(read_error);
    if (!status) return std::unexpected(status.error());
    captured.status = *status;
    return captured;
}

}  // namespace korvi::core
