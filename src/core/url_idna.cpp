#include "core/url_idna.hpp"

#include <idn2.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/url_punycode.hpp"
#include "core/url_text.hpp"

namespace korvi::core::url_detail {

namespace {

struct Idn2Free {
    void operator()(char* p) const { idn2_free(p); }
};
using Idn2String = std::unique_ptr<char, Idn2Free>;

// The code points that transitional processing maps away while non-transitional processing
// keeps them: sharp s, final sigma, ZWNJ, ZWJ; and capital sharp s, which maps next to them.
bool has_deviation_character(std::string_view label) {
    for (std::string_view d :
         {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE1\xBA\x9E"}) {
        if (label.find(d) != std::string_view::npos) return true;
    }
    return false;
}

bool starts_with_ace_prefix(std::string_view label) {
    return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
           label[2] == '-' && label[3] == '-';
}

int idn2_lookup(const std::string& label, int flags, std::string& out) {
    char* raw = nullptr;
    int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()),
                            reinterpret_cast<uint8_t**>(&raw),
                            flags | IDN2_NFC_INPUT | IDN2_NO_ALABEL_ROUNDTRIP);
    Idn2String owned(raw);
    if (rc == IDN2_OK && owned) out = owned.get();
    return rc;
}

// Characters that map to '+' under UTS #46, which would be mistaken for the stand-in below.
bool has_plus_sign(std::string_view label) {
    for (std::string_view plus :
         {"+", "\xE2\x81\xBA", "\xE2\x82\x8A", "\xEF\xB9\xA2", "\xEF\xBC\x8B"}) {
        if (label.find(plus) != std::string_view::npos) return true;
    }
    return false;
}

// libidn2 always applies the hyphen rules (none at the start or end, none in the third and
// fourth place) that the URL Standard turns off. Punycode copies ASCII characters in order and
// encodes the others by their positions alone, so the label is looked up with '+' standing in
// for each '-' (the same bidirectional class, valid under the same rules) and the hyphens are
// put back into the result.
int lookup_without_hyphen_rules(const std::string& label, int flags, std::string& out) {
    int rc = idn2_lookup(label, flags, out);
    if ((rc != IDN2_2HYPHEN && rc != IDN2_HYPHEN_STARTEND) || has_plus_sign(label)) return rc;
    std::string stand_in = label;
    for (char& c : stand_in) {
        if (c == '-') c = '+';
    }
    rc = idn2_lookup(stand_in, flags, out);
    if (rc == IDN2_OK) {
        for (char& c : out) {
            if (c == '+') c = '-';
        }
    }
    return rc;
}

// Maps and checks a label that holds non-ASCII code points and answers its ASCII form.
std::expected<std::string, UrlError> map_unicode_label(const std::string& text) {
    std::string out;
    int rc = lookup_without_hyphen_rules(text, IDN2_NONTRANSITIONAL, out);
    // libidn2's non-transitional mode also applies IDNA2008's list of disallowed code points,
    // which refuses symbols UTS #46 accepts (U+2603 is "xn--n3h" in every browser). Without a
    // deviation character, transitional processing maps exactly as non-transitional does and
    // judges code points by UTS #46 alone.
    if (rc == IDN2_DISALLOWED && !has_deviation_character(text)) {
        rc = lookup_without_hyphen_rules(text, IDN2_TRANSITIONAL, out);
    }
    if (rc != IDN2_OK) return std::unexpected(UrlError{"domain-to-ASCII"});
    return out;
}

// A label in Punycode form ("xn--", lower case) is valid when it decodes to a label that is
// not ASCII, does not itself begin with "xn--", and maps and encodes back to the same text.
// (With its round trip turned off, libidn2 copies such labels unchecked.)
std::expected<std::string, UrlError> check_a_label(const std::string& a_label) {
    auto decoded = punycode_decode(std::string_view(a_label).substr(4));
    if (!decoded || is_ascii(*decoded) || starts_with_ace_prefix(*decoded)) {
        return std::unexpected(UrlError{"domain-to-ASCII"});
    }
    auto again = map_unicode_label(*decoded);
    if (!again || *again != a_label) return std::unexpected(UrlError{"domain-to-ASCII"});
    return a_label;
}

// One label of a domain to its ASCII form.
std::expected<std::string, UrlError> label_to_ascii(std::string_view label) {
    if (is_ascii(label)) {
        std::string lower = ascii_lower(label);
        if (!starts_with_ace_prefix(lower)) return lower;
        return check_a_label(lower);
    }
    const std::string text(label);
    if (text.find('\0') != std::string::npos) return std::unexpected(UrlError{"domain-to-ASCII"});
    auto mapped = map_unicode_label(text);
    if (!mapped) return mapped;
    // Mapping can also turn a label into Punycode form ("ｘｎ--…"), which is then checked as
    // one; the encoded result of a Unicode label passes this check by construction.
    std::string_view rest = *mapped;
    for (;;) {
        std::size_t dot = rest.find('.');
        std::string piece(rest.substr(0, dot));
        if (starts_with_ace_prefix(piece) && !check_a_label(piece)) {
            return std::unexpected(UrlError{"domain-to-ASCII"});
        }
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return mapped;
}

// Labels end at U+002E and at the three dots that UTS #46 maps to it.
std::vector<std::string_view> split_labels(std::string_view domain) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < domain.size()) {
        std::size_t sep = 0;
        if (domain[i] == '.') {
            sep = 1;
        } else if (domain.substr(i, 3) == "\xE3\x80\x82" || domain.substr(i, 3) == "\xEF\xBC\x8E" ||
                   domain.substr(i, 3) == "\xEF\xBD\xA1") {
            sep = 3;
        }
        if (sep) {
            labels.push_back(domain.substr(start, i - start));
            i += sep;
            start = i;
        } else {
            ++i;
        }
    }
    labels.push_back(domain.substr(start));
    return labels;
}

}  // namespace

std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain) {
    std::string result;
    bool first = true;
    for (std::string_view label : split_labels(domain)) {
        if (!first) result.push_back('.');
        first = false;
        auto ascii = label_to_ascii(label);
        if (!ascii) return std::unexpected(ascii.error());
        result += *ascii;
    }
    if (result.empty()) return std::unexpected(UrlError{"domain-to-ASCII"});
    for (char c : result) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return std::unexpected(UrlError{"domain-invalid-code-point"});
        }
    }
    return result;
}

}  // namespace korvi::core::url_detail
