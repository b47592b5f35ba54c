#include "dorvan/text.hpp"

#include <cstdint>

namespace korvi::dorvan {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `pos`, or 0 with `bad` set to the number of bytes
// the invalid sequence's maximal subpart covers.
std::size_t sequence_at(std::string_view bytes, std::size_t pos, std::size_t& bad) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    std::size_t seen = 1;
    for (; seen < length; ++seen) {
        if (pos + seen >= bytes.size()) break;
        const auto byte = static_cast<unsigned char>(bytes[pos + seen]);
        const bool fits = seen == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
        if (!fits) break;
    }
    if (seen == length) return length;
    bad = seen;
    return 0;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t bad = 0;
        std::size_t length = sequence_at(bytes, pos, bad);
        if (length > 0) {
            text.append(bytes.substr(pos, length));
            pos += length;
        } else {
            text.append(kReplacement);
            pos += bad;
        }
    }
    return text;
}

std::string path_text(const std::filesystem::path& path) {
    return lossy_utf8(path.native());
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t bad = 0;
        std::size_t length = sequence_at(bytes, pos, bad);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = lower(c);
    return lowered;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace korvi::dorvan
