#include "core/posix_path.hpp"

#include <cstddef>
#include <vector>

namespace korvi::core::posix_path {
namespace {

constexpr std::ptrdiff_t kNone = -1;

// How many UTF-16 code units a UTF-8 text takes: Node compares lengths in those units.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80) ++units;  // each character starts with a non-continuation
        if (byte >= 0xF0) ++units;           // four-byte characters are surrogate pairs
    }
    return units;
}

// The segments of `path` with "." dropped and ".." folded into the segment before it; a ".."
// with nothing left to fold stays only when the path may climb above its start (relative).
std::string fold_segments(std::string_view path, bool allow_above_root) {
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (allow_above_root) {
                kept.push_back(segment);
            }
            continue;
        }
        kept.push_back(segment);
    }
    std::string folded;
    for (std::string_view segment : kept) {
        if (!folded.empty()) folded += '/';
        folded.append(segment);
    }
    return folded;
}

// Where the last segment of `path` lies, trailing slashes left out: [start, end), with end
// kNone when the path has no character other than '/'.
struct Segment {
    std::ptrdiff_t start = 0;
    std::ptrdiff_t end = kNone;
};

Segment last_segment(std::string_view path) {
    Segment segment;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(path.size()) - 1; i >= 0; --i) {
        if (path[i] != '/') {
            if (segment.end == kNone) segment.end = i + 1;
        } else if (segment.end != kNone) {
            segment.start = i + 1;
            break;
        }
    }
    return segment;
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = is_absolute(path);
    const bool trailing_slash = path.back() == '/';
    std::string folded = fold_segments(path, !absolute);
    if (folded.empty()) {
        if (absolute) return "/";
        return trailing_slash ? "./" : ".";
    }
    if (trailing_slash) folded += '/';
    return absolute ? "/" + folded : folded;
}

std::string resolve(std::span<const std::string> paths, std::string_view current_folder) {
    std::string resolved;
    bool absolute = false;
    for (auto it = paths.rbegin(); it != paths.rend() && !absolute; ++it) {
        if (it->empty()) continue;
        resolved = resolved.empty() ? *it : *it + "/" + resolved;
        absolute = is_absolute(*it);
    }
    if (!absolute) {
        resolved = resolved.empty() ? std::string(current_folder)
                                    : std::string(current_folder) + "/" + resolved;
        absolute = is_absolute(current_folder);
    }
    std::string folded = fold_segments(resolved, !absolute);
    if (absolute) return "/" + folded;
    return folded.empty() ? "." : folded;
}

std::string join(std::span<const std::string> paths) {
    std::string joined;
    bool any = false;
    for (const auto& path : paths) {
        if (path.empty()) continue;
        if (any) joined += '/';
        joined += path;
        any = true;
    }
    return any ? normalize(joined) : ".";
}

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    const bool has_root = path.front() == '/';
    std::ptrdiff_t end = kNone;
    bool matched_slash = true;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(path.size()) - 1; i >= 1; --i) {
        if (path[i] == '/') {
            if (!matched_slash) {
                end = i;
                break;
            }
        } else {
            matched_slash = false;  // past the trailing slashes
        }
    }
    if (end == kNone) return has_root ? "/" : ".";
    if (has_root && end == 1) return "//";
    return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::string_view ext) {
    const Segment segment = last_segment(path);
    if (!ext.empty() && utf16_length(ext) <= utf16_length(path)) {
        if (ext == path) return "";
        // Walk back over the last segment, matching `ext` against its end as we go.
        auto ext_index = static_cast<std::ptrdiff_t>(ext.size()) - 1;
        std::ptrdiff_t end = kNone;
        for (std::ptrdiff_t i = segment.end - 1; i >= segment.start && ext_index >= 0; --i) {
            if (path[i] == ext[ext_index]) {
                if (--ext_index == kNone) end = i;  // the whole of `ext` matched
            } else {
                ext_index = kNone;
                end = segment.end;
            }
        }
        if (segment.start == end) {
            end = segment.end;
        } else if (end == kNone) {
            end = static_cast<std::ptrdiff_t>(path.size());
        }
        return std::string(path.substr(segment.start, end - segment.start));
    }
    if (segment.end == kNone) return "";
    return std::string(path.substr(segment.start, segment.end - segment.start));
}

std::string extname(std::string_view path) {
    const Segment segment = last_segment(path);
    std::ptrdiff_t start_dot = kNone;
    // 0: no character before the last dot yet; 1: a dot run; -1: another character.
    int pre_dot_state = 0;
    for (std::ptrdiff_t i = segment.end - 1; i >= segment.start; --i) {
        if (path[i] == '.') {
            if (start_dot == kNone) {
                start_dot = i;
            } else if (pre_dot_state != 1) {
                pre_dot_state = 1;
            }
        } else if (start_dot != kNone) {
            pre_dot_state = -1;
        }
    }
    // No dot, a name that is only its leading dot (".profile"), or the ".." segment.
    if (start_dot == kNone || pre_dot_state == 0 ||
        (pre_dot_state == 1 && start_dot == segment.end - 1 && start_dot == segment.start + 1)) {
        return "";
    }
    return std::string(path.substr(start_dot, segment.end - start_dot));
}

}  // namespace korvi::core::posix_path
