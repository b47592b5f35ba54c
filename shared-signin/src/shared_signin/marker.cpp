#include "shared_signin/marker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "core/files.hpp"
#include "core/text.hpp"
#include "shared_signin/dir.hpp"

namespace korvi::shared_signin {
namespace {

constexpr const char* kMarkerName = "signed-out-at";

}  // namespace

std::optional<std::int64_t> parse_signed_out_at(std::string_view text) {
    if (!core::is_valid_utf8(text)) return std::nullopt;
    text = core::trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // One or more ASCII digits and nothing else (from_chars alone would also take a
    // second sign).
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::string digits = negative ? "-" : "";
    digits += text;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
    // The sign-in directory must be our own: a directory, not a symbolic link, of this user
    // (the device lock refuses any other the same way), so that another user cannot plant
    // markers for us, for instance under a shared temporary directory.
    auto own = core::check_own_folder(dir);
    if (!own || !own->own()) return 0;
    auto text = core::read_regular_file(dir / kMarkerName);
    if (!text) return 0;
    return parse_signed_out_at(*text).value_or(0);
}

void mark_signed_out(const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);

    std::int64_t previous = read_signed_out_at(dir);
    std::int64_t now = now_ms();
    // The largest value has no successor: it stays (checked first, the sum would overflow).
    std::int64_t value = previous < now ? now : previous == INT64_MAX ? previous : previous + 1;
    std::string text = std::to_string(value) + "\n";

    // Never follow a link planted at the marker's name.
    core::UniqueFd fd(::open((dir / kMarkerName).c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd) (void)core::write_all(fd.get(), text);
}

}  // namespace korvi::shared_signin
