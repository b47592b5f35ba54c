#include "bare_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "dorvan/base64_chunk.hpp"
#include "dorvan/staging.hpp"

namespace {

gint64 now_us() {
    return g_get_monotonic_time();
}

bool append_all(const char* path, const std::string& bytes) {
    int fd = ::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0;
}

}  // namespace

extern "C" const char* bare_stage_begin(void) {
    static std::string path;
    const auto folder = korvi::dorvan::temp_dir() / korvi::dorvan::kDorvanStagingFolder;
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    path = (folder / "bare-stage.bin").string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return path.c_str();
}

extern "C" BareStageResult bare_stage_body(GBytes* body, const char* path) {
    BareStageResult result{-1, 0, 0};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
    const gint64 decode_begin = now_us();
    auto decoded = korvi::dorvan::decode_base64_chunk(std::string_view(data, size));
    const gint64 append_begin = now_us();
    result.decode_us = append_begin - decode_begin;
    if (!decoded || !append_all(path, *decoded)) return result;
    result.append_us = now_us() - append_begin;
    result.decoded = static_cast<gint64>(decoded->size());
    return result;
}
