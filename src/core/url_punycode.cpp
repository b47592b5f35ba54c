#include "core/url_punycode.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/url_text.hpp"

namespace korvi::core::url_detail {

namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0' + 26;
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

}  // namespace

std::optional<std::string> punycode_decode(std::string_view input) {
    std::vector<std::uint32_t> output;
    const std::size_t delimiter = input.rfind('-');
    std::size_t pos = 0;
    if (delimiter != std::string_view::npos && delimiter > 0) {
        for (std::size_t j = 0; j < delimiter; ++j) {
            auto c = static_cast<unsigned char>(input[j]);
            if (c >= 0x80) return std::nullopt;
            output.push_back(c);
        }
        pos = delimiter + 1;
    }
    std::uint32_t n = kInitialN;
    std::uint32_t i = 0;
    std::uint32_t bias = kInitialBias;
    while (pos < input.size()) {
        const std::uint32_t old_i = i;
        std::uint32_t w = 1;
        for (std::uint32_t k = kBase;; k += kBase) {
            if (pos >= input.size()) return std::nullopt;
            const int digit = digit_value(input[pos++]);
            if (digit < 0) return std::nullopt;
            if (std::uint32_t(digit) > (kMax - i) / w) return std::nullopt;
            i += std::uint32_t(digit) * w;
            const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
            if (std::uint32_t(digit) < t) break;
            if (w > kMax / (kBase - t)) return std::nullopt;
            w *= kBase - t;
        }
        const auto length = static_cast<std::uint32_t>(output.size() + 1);
        bias = adapt(i - old_i, length, old_i == 0);
        if (i / length > kMax - n) return std::nullopt;
        n += i / length;
        i %= length;
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
        output.insert(output.begin() + i, n);
        ++i;
    }
    std::string utf8;
    for (std::uint32_t cp : output) append_utf8(utf8, cp);
    return utf8;
}

}  // namespace korvi::core::url_detail
