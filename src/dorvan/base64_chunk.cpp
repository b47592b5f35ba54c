#include "dorvan/base64_chunk.hpp"

#include <array>
#include <cstdint>

namespace korvi::dorvan {

namespace {

constexpr std::uint8_t kSkip = 0x40;  // white space between symbols
constexpr std::uint8_t kEnd = 0x41;   // '=': the data ends here
constexpr std::uint8_t kBad = 0xFF;

constexpr std::uint8_t symbol_value(unsigned c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') return kSkip;
    if (c == '=') return kEnd;
    return kBad;
}

constexpr auto kClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = symbol_value(c);
    return table;
}();

// The fast path decodes four symbols with four lookups: each table holds the symbol's six
// bits already shifted to its place in the 24-bit group, and a flag bit above the group
// for anything that is not a symbol, so one test tells whether the group is plain.
constexpr std::uint32_t kNotPlain = 0x01000000;

constexpr std::array<std::uint32_t, 256> shifted_table(unsigned shift) {
    std::array<std::uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const std::uint8_t value = kClass[c];
        table[c] = value < 64 ? std::uint32_t{value} << shift : kNotPlain;
    }
    return table;
}

constexpr auto kFirst = shifted_table(18);
constexpr auto kSecond = shifted_table(12);
constexpr auto kThird = shifted_table(6);
constexpr auto kFourth = shifted_table(0);

// Decodes into `out`, which has room for (size / 4) * 3 + 3 bytes. Answers the number of
// bytes written, or -1 for a byte outside the alphabet. `out` may be `in` itself: every
// byte is written only after the symbols it comes from were read, and the output never
// runs ahead of the input (three bytes for four symbols).
std::ptrdiff_t decode_into(const unsigned char* in, const unsigned char* end, unsigned char* out) {
    unsigned char* const start = out;
    std::uint32_t bits = 0;
    unsigned waiting = 0;  // bits in `bits`: 0, 2, 4 or 6 between symbols
    for (;;) {
        if (waiting == 0) {
            while (end - in >= 4) {
                const std::uint32_t group =
                    kFirst[in[0]] | kSecond[in[1]] | kThird[in[2]] | kFourth[in[3]];
                if (group & kNotPlain) break;
                out[0] = static_cast<unsigned char>(group >> 16);
                out[1] = static_cast<unsigned char>(group >> 8);
                out[2] = static_cast<unsigned char>(group);
                out += 3;
                in += 4;
            }
        }
        if (in == end) break;
        const std::uint8_t value = kClass[*in++];
        if (value < 64) {
            bits = (bits << 6) | value;
            waiting += 6;
            if (waiting >= 8) {
                waiting -= 8;
                *out++ = static_cast<unsigned char>(bits >> waiting);
                bits &= (1u << waiting) - 1;
            }
        } else if (value == kSkip) {
            continue;
        } else if (value == kEnd) {
            break;
        } else {
            return -1;
        }
    }
    return out - start;
}

}  // namespace

std::expected<std::string, std::string> decode_base64_chunk(std::string_view data) {
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    bool bad = false;
    std::string bytes;
    bytes.resize_and_overwrite((data.size() / 4) * 3 + 3, [&](char* buffer, std::size_t) {
        const std::ptrdiff_t written =
            decode_into(in, in + data.size(), reinterpret_cast<unsigned char*>(buffer));
        bad = written < 0;
        return bad ? std::size_t{0} : static_cast<std::size_t>(written);
    });
    if (bad) return std::unexpected(std::string("bad base64"));
    return bytes;
}

std::expected<void, std::string> decode_base64_chunk_in_place(std::string& data) {
    auto* text = reinterpret_cast<unsigned char*>(data.data());
    const std::ptrdiff_t written = decode_into(text, text + data.size(), text);
    if (written < 0) return std::unexpected(std::string("bad base64"));
    data.resize(static_cast<std::size_t>(written));
    return {};
}

}  // namespace korvi::dorvan
