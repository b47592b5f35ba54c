/*
 * Turns the host text of a URL into its serialised form, with parse_host choosing the route.
 * Bracketed text goes through parse_ipv6 and back out through serialize_ipv6, an opaque host is
 * checked and percent-encoded, and other text is decoded and mapped to an ASCII domain. If that
 * domain ends in a number it must also parse as IPv4 and is written out again in dotted form.
 * Going through the numeric address gives different spellings of one address the same text. No
 * state is kept between calls, and failures come back as UrlError values.
 */
#include "core/url_host.hpp"

#include <vector>

#include "core/url_idna.hpp"
#include "core/url_text.hpp"

namespace korvi::core::url_detail {

namespace {

std::unexpected<UrlError> fail(const char* what) {
    return std::unexpected(UrlError{what});
}

// The answer has at least one part, so callers may use back() unchecked: "" gives one empty part,
// and "1.2." gives "1", "2" and "". The parts are views and must not outlive `input`.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// Values above 2^32 all fail the same way, so the number saturates there instead of
// overflowing on long digit runs.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// The IPv4 number parser: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    // Only a bare "0x" gets here, and it counts as zero.
    if (input.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : input) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // The leading zero decides the radix before any digit is read, so "08" is refused as octal
        // instead of being read as 8.
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
        // Clamping after each digit keeps the next product below 2^45, far inside 64 bits.
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

bool has_forbidden_host_code_point(std::string_view input) {
    for (char ch : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return true;
    }
    return false;
}

std::expected<std::string, UrlError> parse_opaque_host(std::string_view input) {
    if (has_forbidden_host_code_point(input)) return fail("host-invalid-code-point");
    std::string out;
    percent_encode_append(out, input, EncodeSet::c0_control);
    return out;
}

}  // namespace

// One trailing dot is ignored, so "1.2.3.4." still counts as ending in a number.
bool ends_in_a_number(std::string_view input) {
    auto parts = split_on_dots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    // Digits alone are enough, even where the number parser refuses them. "a.09" answers true
    // here, so parse_host goes on to parse_ipv4 and fails instead of keeping it as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    return parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, UrlError> parse_ipv4(std::string_view input) {
    auto parts = split_on_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail("IPv4-too-many-parts");
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n) return fail("IPv4-non-numeric-part");
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return fail("IPv4-out-of-range-part");
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return fail("IPv4-out-of-range-part");
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        ipv4 += numbers[i] << (8 * (3 - i));
    }
    return static_cast<std::uint32_t>(ipv4);
}

std::expected<std::array<std::uint16_t, 8>, UrlError> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    int piece_index = 0;
    // The piece index just after "::", or -1 while none has been read. It also serves to refuse a
    // second "::".
    int compress = -1;
    std::size_t p = 0;
    const std::size_t n = input.size();
    auto at = [&](std::size_t i) -> int {
        return i < n ? static_cast<unsigned char>(input[i]) : -1;
    };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return fail("IPv6-invalid-compression");
        p += 2;
        // The "::" uses up a piece of its own, which stays zero, so it stands for at least one
        // zero piece.
        compress = ++piece_index;
    }
    while (at(p) != -1) {
        if (piece_index == 8) return fail("IPv6-too-many-pieces");
        // The colon after a piece is consumed with that piece, so a colon seen here is the second
        // one of a "::".
        if (at(p) == ':') {
            if (compress != -1) return fail("IPv6-multiple-compression");
            ++p;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_ascii_hex_digit(at(p))) {
            int c = at(p);
            value = value * 0x10 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return fail("IPv4-in-IPv6-invalid-code-point");
            // The digits were read as hexadecimal but belong to a decimal number, so the pointer
            // goes back to read them again.
            p -= length;
            // The dotted tail fills two pieces, so piece 6 is the last one it can start at.
            if (piece_index > 6) return fail("IPv4-in-IPv6-too-many-pieces");
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return fail("IPv4-in-IPv6-invalid-code-point");
                    }
                }
                if (!is_ascii_digit(at(p))) return fail("IPv4-in-IPv6-invalid-code-point");
                while (is_ascii_digit(at(p))) {
                    int number = at(p) - '0';
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return fail("IPv4-in-IPv6-invalid-code-point");
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return fail("IPv4-in-IPv6-out-of-range-part");
                    ++p;
                }
                // Two decimal numbers share one piece: 192 and then 168 give 0xC0A8. The index
                // therefore moves on after the second and fourth numbers only.
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return fail("IPv4-in-IPv6-too-few-parts");
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single colon at the end, as in "1:", has no piece after it. In "1::" the next
            // character is another colon, so that passes.
            if (at(p) == -1) return fail("IPv6-invalid-code-point");
        } else if (at(p) != -1) {
            return fail("IPv6-invalid-code-point");
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress != -1) {
        // Moves the pieces read after "::" to the end, last one first. For "1::2", piece_index is
        // 3 and compress is 2, so a single swap exchanges pieces 2 and 7 and leaves zeros between.
        int swaps = piece_index - compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return fail("IPv6-too-few-pieces");
    }
    return address;
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int i = 3; i >= 0; --i) {
        out += std::to_string((address >> (8 * i)) & 0xFF);
        if (i) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces becomes "::".
    int compress = -1;
    // Starting at 1 keeps a lone zero piece from being compressed, and the strict comparison below
    // keeps the first of two equal runs.
    int best = 1;
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (compress == i) {
            // After an earlier piece, its own ':' is already written and one more completes the
            // "::". At the start both are needed.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        unsigned v = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned digit = (v >> shift) & 0xF;
            // Skips leading zeros but writes the last digit regardless, so a zero piece prints as
            // "0".
            if (digit || started || shift == 0) {
                out.push_back(kHex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    return out;
}

std::expected<std::string, UrlError> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return fail("IPv6-unclosed");
        auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
        if (!v6) return std::unexpected(v6.error());
        std::string out = "[";
        out += serialize_ipv6(*v6);
        out.push_back(']');
        return out;
    }
    if (is_opaque) return parse_opaque_host(input);
    // Decoding can produce bytes that are not valid UTF-8, which domain_to_ascii requires, so
    // lossy_utf8 has to come after it.
    const std::string domain = lossy_utf8(percent_decode(input));
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return std::unexpected(ascii.error());
    // Testing the mapped text also catches digits that were percent-encoded in the input. From
    // here an IPv4 failure fails the whole host: "1.2.3.4.5" does not fall back to being a domain.
    if (ends_in_a_number(*ascii)) {
        auto v4 = parse_ipv4(*ascii);
        if (!v4) return std::unexpected(v4.error());
        return serialize_ipv4(*v4);
    }
    return *ascii;
}

}  // namespace korvi::core::url_detail
