#include "dorvan/installer_name.hpp"

#include "core/text.hpp"

namespace korvi::dorvan {

namespace {

constexpr std::size_t kMaxNameBytes = 128;

bool is_kept(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

std::expected<std::string, std::string> sanitize_installer_name(std::string_view filename) {
    // Both separators count, so a Windows path from the page loses its folders too.
    if (auto cut = filename.find_last_of("/\\"); cut != std::string_view::npos) {
        filename.remove_prefix(cut + 1);
    }

    std::string kept;
    kept.reserve(filename.size());
    for (char c : filename) {
        if (is_kept(c)) kept.push_back(c);  // bytes of non-ASCII characters are never kept
    }

    const auto first = kept.find_first_not_of('.');
    if (first == std::string::npos) {
        kept.clear();
    } else {
        kept = kept.substr(first, kept.find_last_not_of('.') - first + 1);
    }

    if (kept.empty() || kept.size() > kMaxNameBytes) {
        return std::unexpected(std::string("bad installer name"));
    }
    for (std::string_view suffix : installer_suffixes) {
        if (core::ends_with_ignoring_ascii_case(kept, suffix)) return kept;
    }
    return std::unexpected(std::string("unsupported installer kind"));
}

}  // namespace korvi::dorvan
