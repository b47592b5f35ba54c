// Properties that hold for every input: parsing never fails hard, and a parsed address's
// serialisation parses back to itself (the serialiser and the parser agree).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/url.hpp"

namespace {

using korvi::core::parse_url;
using korvi::core::Url;

// Pieces that steer the parser into its different states, mixed with single bytes.
const std::vector<std::string> kPieces = {"http:",
                                          "https:",
                                          "file:",
                                          "ws:",
                                          "sc:",
                                          "mailto:",
                                          "blob:",
                                          "//",
                                          "/",
                                          "\\",
                                          "?",
                                          "#",
                                          "@",
                                          ":",
                                          ":80",
                                          ":443",
                                          ".",
                                          "..",
                                          "%2e",
                                          "%2E",
                                          "%",
                                          "%41",
                                          "%zz",
                                          "%00",
                                          "[",
                                          "]",
                                          "::",
                                          "[::1]",
                                          "[1:2::3]",
                                          "::ffff:1.2.3.4",
                                          "0x",
                                          "0x7f",
                                          "0",
                                          "08",
                                          "0777",
                                          "255",
                                          "4294967296",
                                          "1.2",
                                          "localhost",
                                          "C:",
                                          "c|",
                                          "xn--",
                                          "xn--n3h",
                                          "xn--zca",
                                          "\xE2\x98\x83",
                                          "\xC3\x9F",
                                          "\xC3\xA4",
                                          "\xEF\xBC\x8E",
                                          "\xE3\x80\x82",
                                          "\xE2\x80\x8B",
                                          "\xC2\xAD",
                                          "\xF0\x9F\x92\xA9",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\x01",
                                          "\x7F",
                                          "-",
                                          "_",
                                          "'",
                                          "\"",
                                          "<",
                                          ">",
                                          "`",
                                          "{",
                                          "}",
                                          "^",
                                          "|"};

// The null entry stands for parsing without a base. The others give relative inputs different
// ground to resolve against: an https address with path, query and fragment, a file path with a
// drive letter, a file address with a host, a non-special scheme with a host, and an opaque path
// that has no hierarchy.
const char* const kBases[] = {nullptr,          "https://www.korvi.ir/app/lantel?standalone=1#top",
                              "file:///C:/a/b", "file://host/p",
                              "sc://h/a/b",     "mailto:x"};

std::string random_input(std::mt19937& rng) {
    std::string s;
    const int parts = int(rng() % 12);
    for (int i = 0; i < parts; ++i) {
        if (rng() % 3) {
            s += kPieces[rng() % kPieces.size()];
        } else {
            s.push_back(char(rng() % 256));  // any byte, invalid UTF-8 included
        }
    }
    return s;
}

// Parses random inputs, serialises whatever is accepted and parses that text again. Rejected
// inputs are no failure here; the count of accepted ones is checked at the end so that the test
// cannot pass by rejecting nearly everything.
TEST(UrlRobustness, SerialisationParsesBackToItself) {
    std::vector<std::optional<Url>> bases;
    for (const char* b : kBases) {
        // A non-null entry of kBases has to parse on its own, because the result is dereferenced
        // at once. The null entry becomes an empty optional, so it keeps its place in the random
        // choice.
        bases.push_back(b ? std::optional<Url>(*parse_url(b)) : std::nullopt);
    }
    // The fixed seed, with plain remainders instead of the library's distributions, gives the same
    // inputs on every run and platform, so a reported input comes up again when the test is
    // repeated. Changing kPieces, kBases or the order of the draws changes the whole sequence.
    std::mt19937 rng(20240611);
    int parsed = 0;
    int mismatches = 0;
    // Ten mismatches end the loop, so a broad breakage prints a handful of samples instead of many
    // thousands.
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const std::string input = random_input(rng);
        const auto& base = bases[rng() % bases.size()];
        // The parser takes the base as a pointer, with null for none. The pointer leads into the
        // vector, which no longer grows at this point.
        auto url = parse_url(input, base ? &*base : nullptr);
        if (!url) continue;
        ++parsed;
        const std::string href = url->href();
        // The second parse gets no base on purpose: a serialised address must be absolute and
        // stand by itself.
        auto again = parse_url(href);
        if (!again || again->href() != href || again->host != url->host ||
            again->port != url->port || again->pathname() != url->pathname()) {
            ++mismatches;
            ADD_FAILURE() << "input \"" << input << "\" gives " << href << ", which reads back as "
                          << (again ? again->href() : "a failure: " + again.error().message);
        }
    }
    EXPECT_GT(parsed, 1000);  // the generator does reach the parser's accepting paths
}

// Feeds unstructured bytes, where the other test uses meaningful pieces. An address must come out
// as printable ASCII, and a rejection must carry a message.
TEST(UrlRobustness, ArbitraryBytesAreAnsweredWithAValue) {
    std::mt19937 rng(7);
    // Index 1 is the https entry; index 0 is null and could not be parsed. The check guards the
    // dereference inside the loop.
    const auto panel = parse_url(kBases[1]);
    ASSERT_TRUE(panel);
    for (int i = 0; i < 50000; ++i) {
        // Gives 0 to 63 bytes; the zero fill is overwritten by the next loop.
        std::string bytes(rng() % 64, '\0');
        for (char& c : bytes) c = char(rng() % 256);
        if (rng() % 2) bytes.insert(0, rng() % 2 ? "https://" : "file://");
        auto url = parse_url(bytes, rng() % 2 ? &*panel : nullptr);
        if (url) {
            // Whatever came in, what goes out is printable ASCII (an opaque path keeps its
            // inner spaces).
            for (unsigned char c : url->href()) {
                // The accepted range is 0x20 to 0x7E. The unsigned loop variable makes a byte such
                // as 0xC3 print as 195 rather than as a negative number.
                ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << url->href();
            }
        } else {
            EXPECT_FALSE(url.error().message.empty());
        }
    }
}

}  // namespace
