// libFuzzer target: percent-decoding of command names and asset paths, against a plain
// decoder. Every "%XX" with two hex digits becomes one byte and nothing else changes, so
// each escape shortens the text by two, and a text with every byte escaped decodes back
// to the bytes themselves.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace {

using korvi::core::percent_decode;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "percent_decode_fuzz: %s\n", what);
    std::abort();
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

struct Plain {
    std::string text;
    std::size_t escapes = 0;
};

Plain plain_decode(std::string_view text) {
    Plain out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            out.text.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            ++out.escapes;
            i += 3;
        } else {
            out.text.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

std::string escape_every_byte(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back('%');
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = percent_decode(input);
    const Plain plain = plain_decode(input);
    require(decoded == plain.text, "differs from the plain decoder");
    require(decoded.size() == input.size() - 2 * plain.escapes, "length is not two per escape");
    if (input.find('%') == std::string_view::npos) require(decoded == input, "text changed");
    require(percent_decode(escape_every_byte(input)) == input, "escaped bytes decode otherwise");
    return 0;
}
