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
        if (c.bytes) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error();
            EXPECT_EQ(*decoded, *c.bytes);
        } else {
            ASSERT_FALSE(decoded.has_value());
            EXPECT_EQ(decoded.error(), "bad base64");
        }
    }
}

// Round trips of random data, also with white space at every offset of a group, so the
// fast four-symbol path and the symbol-by-symbol path meet at every alignment.
TEST(Base64Chunk, RoundTripsRandomDataWhateverTheWhiteSpace) {
    std::mt19937 rng(7);
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 47u, 48u, 1000u, 65537u}) {
        std::string raw(size, '\0');
        for (char& b : raw) b = static_cast<char>(rng());
        const std::string encoded = korvi::dorvan::test_support::base64(raw);
        for (std::size_t gap : {0u, 1u, 2u, 3u, 5u, 77u}) {
            SCOPED_TRACE("size " + std::to_string(size) + " gap " + std::to_string(gap));
            std::string spaced;
            for (std::size_t i = 0; i < encoded.size(); ++i) {
                if (gap != 0 && i % gap == gap - 1) spaced += (i % 2 ? "\r\n" : " ");
                spaced += encoded[i];
            }
            auto decoded = decode_base64_chunk(spaced);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, raw);
        }
    }
}

TEST(Base64Chunk, ABadByteAnywhereFailsTheWholeChunk) {
    const std::string encoded = korvi::dorvan::test_support::base64(std::string(3000, 'x'));
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                           encoded.size() / 2, encoded.size() - 1}) {
        std::string broken = encoded;
        broken[at] = '*';
        EXPECT_FALSE(decode_base64_chunk(broken).has_value()) << at;
    }
}

}  // namespace
}  // namespace korvi::dorvan
