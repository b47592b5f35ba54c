// libFuzzer target: the chunk decoder against a plain one that takes one byte at a time by
// the same rule (white space skipped, the first '=' ends the data, left-over bits dropped,
// any other byte outside the alphabet fails the chunk). Both must give the same bytes or
// both fail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dorvan/base64_chunk.hpp"

namespace {

std::optional<std::string> plain_decode(std::string_view data) {
    static const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : data) {
        if (c == '=') break;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        const std::size_t value = alphabet.find(c);
        if (value == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

void check(std::string_view text) {
    const auto fast = korvi::dorvan::decode_base64_chunk(text);
    const auto plain = plain_decode(text);
    if (fast.has_value() != plain.has_value()) {
        std::fprintf(stderr, "base64_chunk_fuzz: decoder %s, plain decoder %s\n",
                     fast ? "succeeds" : "fails", plain ? "succeeds" : "fails");
        std::abort();
    }
    if (fast && *fast != *plain) {
        std::fprintf(stderr, "base64_chunk_fuzz: decoded bytes differ (%zu vs %zu bytes)\n",
                     fast->size(), plain->size());
        std::abort();
    }
    if (!fast && fast.error() != "bad base64") std::abort();
}

// Most bytes as symbols, some as white space, '=' and bytes outside the alphabet rare: long
// plain runs, where the decoder takes four symbols at a time, broken up at odd places.
std::string mostly_symbols(std::string_view raw) {
    static const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const std::string_view space = " \t\n\r";
    std::string text;
    text.reserve(raw.size());
    for (unsigned char b : raw) {
        if (b < 240) {
            text.push_back(alphabet[b % 64]);
        } else if (b < 254) {
            text.push_back(space[b % 4]);
        } else {
            text.push_back(b == 254 ? '=' : '*');
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    check(raw);
    check(mostly_symbols(raw));
    return 0;
}
