/*
 * Checks the two base64 chunk decoders, the one that returns the bytes and the one that overwrites
 * its argument, and holds them to the same answers. A table of cases fixes the lenient rules:
 * white space is skipped, reading stops at the first '=', and a foreign byte before that fails the
 * chunk. Round trips of random data then vary length and white space, and a deliberately simple
 * decoder serves as the oracle for random text. The last test puts a bad byte at chosen positions
 * of a long chunk.
 */
#include "dorvan/base64_chunk.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

struct DecodeCase {
    std::string data;
    std::optional<std::string> bytes;  // nothing: "bad base64"
};

TEST(Base64Chunk, DecodesLenientlyAndRefusesForeignBytes) {
    // Symbols carry six bits each and leftover bits are dropped. "QUI" has the values 16, 20 and
    // 8, or 010000 010100 001000, which gives 01000001 and 01000010, "AB", with two bits left
    // over. A case with an embedded zero byte needs an explicit length, or the string would end
    // there.
    const DecodeCase cases[] = {
        {"QQ==", "A"},
        {"QQ", "A"},
        {"Q", ""},  // a lone symbol gives no byte
        {"", ""},
        {"QUJD", "ABC"},
        {"QU JD", "ABC"},
        {" Q\tU\r\nJ D \n", "ABC"},
        {"QUI", "AB"},
        {"QQ==!!", "A"},   // nothing after the first '=' is read
        {"QQ=QUJD", "A"},  // not even valid symbols
        {"=QUJD", ""},
        {"QQ===", "A"},  // no check of the number of '='
        {"+/+/", "\xfb\xff\xbf"},
        {"Q!", std::nullopt},
        {"QUJD-", std::nullopt},  // the URL-safe alphabet is not this one
        {"QUJD_", std::nullopt},
        {std::string("QUJ\0D", 5), std::nullopt},
        {"QUJD\xc3\xa9", std::nullopt},
        {"QU\vJD", std::nullopt},  // vertical tab is not skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.data));
        auto decoded = decode_base64_chunk(c.data);
        // The in-place decoder overwrites its argument, so it gets a copy of the constant table
        // entry.
        std::string in_place(c.data);
        auto decoded_in_place = decode_base64_chunk_in_place(in_place);
        if (c.bytes) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error();
            EXPECT_EQ(*decoded, *c.bytes);
            ASSERT_TRUE(decoded_in_place.has_value());
            // Comparing whole strings also checks that the buffer was cut down to the decoded
            // length.
            EXPECT_EQ(in_place, *c.bytes);
        } else {
            // After a failure just the error is checked; what the buffer then holds is left open.
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), "bad base64");
            ASSERT_FALSE(decoded_in_place.has_value());
            EXPECT_EQ(decoded_in_place.error(), "bad base64");
        }
    }
}

// Round trips of random data, also with white space at every offset of a group, so the
// fast four-symbol path and the symbol-by-symbol path meet at every alignment.
TEST(Base64Chunk, RoundTripsRandomDataWhateverTheWhiteSpace) {
    std::mt19937 rng(7);
    // The sizes leave remainders 0, 1 and 2 when divided by three, so encodings with no, two and
    // one '=' all occur. Size 0 must decode to an empty string and not to an error.
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 47u, 48u, 1000u, 65537u}) {
        std::string raw(size, '\0');
        for (char& b : raw) b = static_cast<char>(rng());
        const std::string encoded = korvi::dorvan::test_support::base64(raw);
        for (std::size_t gap : {0u, 1u, 2u, 3u, 5u, 77u}) {
            SCOPED_TRACE("size " + std::to_string(size) + " gap " + std::to_string(gap));
            std::string spaced;
            for (std::size_t i = 0; i < encoded.size(); ++i) {
                // The zero test has to come first, as a remainder by zero is undefined. Gap 1 puts
                // white space before every symbol. Gap 3 puts it before symbols 2, 5, 8 and 11,
                // which are offsets 2, 1, 0 and 3 within their groups of four.
                if (gap != 0 && i % gap == gap - 1) spaced += (i % 2 ? "\r\n" : " ");
                spaced += encoded[i];
            }
            auto decoded = decode_base64_chunk(spaced);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, raw);
        }
    }
}

// The rule written out plainly, one byte at a time, as the oracle for random inputs.
std::optional<std::string> reference_decode(std::string_view data) {
    std::string out;
    // `waiting` counts the bits not yet written and is at most 6 between symbols. `bits` is not
    // cleared: old bits move off the top of the unsigned value, and the mask below hides the rest.
    unsigned bits = 0, waiting = 0;
    for (unsigned char c : data) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            continue;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(value);
        waiting += 6;
        if (waiting >= 8) {
            waiting -= 8;
            out.push_back(static_cast<char>((bits >> waiting) & 0xff));
        }
    }
    // Bits still waiting are dropped without an error, so a lone "Q" gives an empty string.
    return out;
}

TEST(Base64Chunk, AgreesWithThePlainRuleOnRandomText) {
    // Mostly symbols, with white space, '=' and now and then a foreign byte.
    const std::string pool =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/  \t\r\n=";
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        std::string data(rng() % 70, '\0');
        for (char& c : data) {
            // The pool repeats the alphabet so that '=' is 1 of 134 characters; a more frequent
            // '=' would end most texts early. The random byte in one of 200 draws may itself be a
            // symbol, so the oracle decides whether the text is valid.
            c = rng() % 200 == 0 ? static_cast<char>(rng()) : pool[rng() % pool.size()];
        }
        const auto expected = reference_decode(data);
        const auto decoded = decode_base64_chunk(data);
        // Both must agree on success before either value is dereferenced.
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << ::testing::PrintToString(data);
        if (expected) {
            ASSERT_EQ(*decoded, *expected) << ::testing::PrintToString(data);
        }
        std::string in_place = data;
        const auto decoded_in_place = decode_base64_chunk_in_place(in_place);
        ASSERT_EQ(decoded_in_place.has_value(), expected.has_value());
        if (expected) {
            ASSERT_EQ(in_place, *expected) << ::testing::PrintToString(data);
        }
    }
}

TEST(Base64Chunk, ABadByteAnywhereFailsTheWholeChunk) {
    // 3000 bytes divide by three, so the 4000 symbols carry no padding. With two '=' at the end,
    // the last position would lie behind the first '=', where a bad byte is not read and the chunk
    // would still decode.
    const std::string encoded = korvi::dorvan::test_support::base64(std::string(3000, 'x'));
    // Covers the four offsets of the first group, the middle and the very last symbol.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                           encoded.size() / 2, encoded.size() - 1}) {
        std::string broken = encoded;
        broken[at] = '*';
        EXPECT_FALSE(decode_base64_chunk(broken).has_value()) << at;
    }
}

}  // namespace
}  // namespace korvi::dorvan
