// libFuzzer target: the URL parser. The first byte picks a base (none, a fixed one, or the
// input's own text before its first NUL), the rest is parsed against it. Whatever parses
// must serialise to printable ASCII that parses back, with and without the base, to the
// same address and the same parts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/url.hpp"

namespace {

using korvi::core::parse_url;
using korvi::core::Url;

const char* const kBases[] = {
    "https://www.korvi.ir/app/lantel?standalone=1#top",
    "https://user:pass@[::1]:8443/a/b/c?q",
    "file:///C:/a/b",
    "file://host/p/q",
    "sc://h/a/b",
    "sc:/a/b",
    "mailto:x",
    "ws://1.2.3.4/",
};
constexpr std::size_t kBaseCount = sizeof kBases / sizeof kBases[0];

[[noreturn]] void fail(const char* what, std::string_view input, const std::string& href) {
    std::fprintf(stderr, "url_fuzz: %s\n  input: %.*s\n  href:  %s\n", what,
                 static_cast<int>(input.size()), input.data(), href.c_str());
    std::abort();
}

bool same_parts(const Url& a, const Url& b) {
    return a.scheme == b.scheme && a.username == b.username && a.password == b.password &&
           a.host == b.host && a.port == b.port && a.pathname() == b.pathname() &&
           a.search() == b.search() && a.hash() == b.hash() && a.origin() == b.origin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned pick = data[0] % (kBaseCount + 2);

    std::optional<Url> base;
    if (pick < kBaseCount) {
        base = *parse_url(kBases[pick]);
    } else if (pick == kBaseCount) {
        const std::size_t nul = text.find('\0');
        if (nul != std::string_view::npos) {
            auto own = parse_url(text.substr(0, nul));
            if (own) base = std::move(*own);
            text.remove_prefix(nul + 1);
        }
    }

    auto url = parse_url(text, base ? &*base : nullptr);
    if (!url) {
        if (url.error().message.empty()) fail("failure without a message", text, "");
        return 0;
    }
    const std::string href = url->href();
    for (unsigned char c : href) {
        if (c < 0x20 || c >= 0x7F) fail("serialisation is not printable ASCII", text, href);
    }

    auto again = parse_url(href);
    if (!again) fail("serialisation does not parse", text, href);
    if (again->href() != href) fail("serialisation reads back differently", text, href);
    if (!same_parts(*again, *url)) fail("parts differ after reparsing", text, href);

    // An absolute address does not depend on the base it is read against.
    if (base) {
        auto resolved = parse_url(href, &*base);
        if (!resolved || resolved->href() != href)
            fail("base changes an absolute address", text, href);
    }
    return 0;
}
