#include "framework/image_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/os_error.hpp"
#include "core/unique_fd.hpp"

namespace korvi::fw {
namespace {

constexpr const char* kNotAllowed = "path not allowed";

// The path of what `fd` names now, every link resolved.
std::string opened_path(int fd) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

std::string real_folder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool inside(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return path.starts_with('/');
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_app_file(
    const std::string& path, const std::vector<std::string>& allowed_folders) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return std::unexpected(std::string(kNotAllowed));
    }
    // Opened without reading first: a FIFO or device is never waited on (O_NONBLOCK) and
    // is refused below as not a regular file.
    core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    auto allowed = [&](const std::string& real) {
        for (const auto& folder : allowed_folders) {
            if (inside(real, real_folder(folder))) return true;
        }
        return false;
    };
    if (!fd) {
        const int error = errno;
        // The system's reason only for a path inside: a page learns nothing of other files.
        const std::filesystem::path given(path);
        std::string parent = real_folder(
            given.parent_path().empty() ? std::string(".") : given.parent_path().string());
        if (parent.empty() || !allowed(parent + "/" + given.filename().string())) {
            return std::unexpected(std::string(kNotAllowed));
        }
        return core::os_failure(error);
    }
    if (!allowed(opened_path(fd.get()))) return std::unexpected(std::string(kNotAllowed));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return core::os_failure(errno);
    if (!S_ISREG(info.st_mode)) return std::unexpected("not a regular file");
    // Back to blocking reads for the regular file.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return core::os_failure(errno);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

}  // namespace korvi::fw
