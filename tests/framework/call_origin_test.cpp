// How a calling frame's Origin header is classified, and that the remembered classification
// answers exactly what a fresh one does, for every origin and past the cache's capacity.
#include "framework/call_origin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvi::fw {
namespace {

std::string described(const CallOrigin& origin) {
    switch (origin.kind) {
        case CallOrigin::Kind::Local:
            return "local";
        case CallOrigin::Kind::Opaque:
            return "opaque";
        case CallOrigin::Kind::Remote:
            return "remote " + (origin.url ? origin.url->origin() : std::string("?"));
    }
    return "?";
}

TEST(CallOrigin, ClassifiedFreshAndRemembered) {
    struct Case {
        const char* header;  // nullptr: no Origin header
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "opaque"},
        {"null", "opaque"},
        {"", "opaque"},
        {"korvi-app://localhost", "local"},
        {"korvi-app:", "local"},
        {"korvi-appx://localhost", "remote null"},  // a parsed URL whose origin is opaque
        {"https://www.korvi.ir", "remote https://www.korvi.ir"},
        {"https://www.korvi.ir:8443", "remote https://www.korvi.ir:8443"},
        {"https://WWW.Korvi.IR", "remote https://www.korvi.ir"},
        {"http://www.korvi.ir", "remote http://www.korvi.ir"},
        {"https://sub.korvi.ir", "remote https://sub.korvi.ir"},
        {"not a url", "opaque"},
    };
    OriginClassifier classifier;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.header ? c.header : "(absent)");
            EXPECT_EQ(described(classify_origin(c.header)), c.expected);
            EXPECT_EQ(described(*classifier.classify(c.header)), c.expected);
        }
    }
}

TEST(CallOrigin, RememberedPastTheCapacity) {
    OriginClassifier classifier;
    std::vector<std::string> origins;
    for (std::size_t i = 0; i < 3 * OriginClassifier::kCapacity + 5; ++i) {
        origins.push_back("https://host" + std::to_string(i) + ".test");
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& origin : origins) {
            EXPECT_EQ(described(*classifier.classify(origin.c_str())), "remote " + origin);
        }
    }
}

}  // namespace
}  // namespace korvi::fw
