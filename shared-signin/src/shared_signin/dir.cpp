#include "shared_signin/dir.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text.hpp"

namespace korvi::shared_signin {
namespace {

// An environment value that is set and not empty.
const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::uint32_t home_hash(std::string_view text) {
    std::uint32_t hash = 0x84222325u;
    for (unsigned char byte : text) hash = (hash ^ byte) * 0x1B3u;
    return hash;
}

std::filesystem::path shared_signin_dir() {
    if (const char* dir = non_empty_env("KORVI_SIGNIN_DIR")) return std::filesystem::path(dir);

    std::filesystem::path base;
    if (const char* runtime = non_empty_env("XDG_RUNTIME_DIR")) {
        base = runtime;
    } else if (const char* tmp = std::getenv("TMPDIR")) {
        base = tmp;
    } else {
        base = "/tmp";
    }

    std::string_view home;
    if (const char* value = std::getenv("HOME"); value != nullptr && core::is_valid_utf8(value))
        home = value;
    char name[32];
    std::snprintf(name, sizeof name, "korvi-signin-%08x", home_hash(home));
    return base / name;
}

std::int64_t now_ms() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace korvi::shared_signin
