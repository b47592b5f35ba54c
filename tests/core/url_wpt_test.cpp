// The URL parser against the web-platform-tests URL suite (urltestdata.json), read from the
// shared test data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/url.hpp"

namespace {

using korvi::core::parse_url;
using korvi::core::Url;
using nlohmann::json;

// The two parts join as adjacent string literals, so KORVI_SHARED_DIR must expand to a quoted
// string, and the path is fixed when the test is built.
const char* const kSuitePath = KORVI_SHARED_DIR "/testdata/urltestdata.json";

// Expects the scheme with its colon, as the suite's "protocol" field writes it: "http:" matches,
// "http" does not.
bool is_special_scheme_text(std::string_view protocol) {
    for (std::string_view s : {"http:", "https:", "ws:", "wss:", "ftp:", "file:"}) {
        if (protocol == s) return true;
    }
    return false;
}

// The flag sorts a case into one of the two tests below and the text holds the verdict. Both tests
// run the whole suite and skip the cases that belong to the other, so a case is judged in exactly
// one of them.
struct Outcome {
    bool counts_as_special = false;  // input or base has a special scheme, or it must fail
    std::string mismatch;            // empty when the case passes
};

// An unset port becomes the empty string, which is how the suite writes it; 8080 becomes "8080".
std::string port_text(const Url& url) {
    return url.port ? std::to_string(*url.port) : "";
}

// Runs one case of the suite and describes how our result differs from the expected one.
Outcome run_case(const json& c) {
    Outcome out;
    const std::string input = c.at("input").get<std::string>();
    // The key is absent from cases that must succeed, hence the default.
    const bool must_fail = c.value("failure", false);

    // An absent base and a null base both mean parsing without one. A base that does not parse is
    // remembered separately; otherwise it would look like no base, and an absolute input would
    // wrongly succeed.
    std::optional<Url> base;
    bool base_failed = false;
    if (c.contains("base") && !c.at("base").is_null()) {
        auto parsed = parse_url(c.at("base").get<std::string>());
        if (parsed) {
            base = *parsed;
        } else {
            base_failed = true;
        }
    }
    // A case that must fail counts whatever its scheme, since it has no expected protocol to sort
    // it by. For example, "/x" on an "sc:" base with the protocol "sc:" goes to the non-special
    // test.
    out.counts_as_special =
        must_fail || (base && base->is_special()) ||
        (c.contains("protocol") && is_special_scheme_text(c.at("protocol").get<std::string>()));

    // A failed base fails the whole case without parsing the input. That is right for a case that
    // must fail; any other reports "failed (base)".
    auto result = base_failed ? std::expected<Url, korvi::core::UrlError>(
                                    std::unexpected(korvi::core::UrlError{"base"}))
                              : parse_url(input, base ? &*base : nullptr);
    std::ostringstream why;
    // When failure is wanted and happens, nothing is written and the case passes. The error's
    // wording is not compared.
    if (must_fail) {
        if (result) why << "parsed as " << result->href() << " but must fail";
    } else if (!result) {
        why << "failed (" << result.error().message << ") but must give "
            << c.at("href").get<std::string>();
    } else {
        const Url& u = *result;
        // The names double as the suite's JSON keys. The scheme is stored without its colon, so
        // one is added, and a missing host is compared as an empty string.
        const std::pair<const char*, std::string> fields[] = {
            {"href", u.href()},           {"protocol", u.scheme + ":"},
            {"username", u.username},     {"password", u.password},
            {"host", u.host_with_port()}, {"hostname", u.host.value_or("")},
            {"port", port_text(u)},       {"pathname", u.pathname()},
            {"search", u.search()},       {"hash", u.hash()},
            {"origin", u.origin()},
        };
        for (const auto& [name, actual] : fields) {
            // A key the case leaves out is not compared.
            if (!c.contains(name)) continue;
            const std::string expected = c.at(name).get<std::string>();
            // Differences are collected rather than stopping at the first, so one message shows,
            // say, host, hostname and origin going wrong together.
            if (expected != actual) {
                why << name << ": got \"" << actual << "\", want \"" << expected << "\"; ";
            }
        }
    }
    out.mismatch = why.str();
    return out;
}

// The parse throws on an absent or malformed file, which is why the callers look for the file
// first.
json load_suite() {
    std::ifstream file(kSuitePath, std::ios::binary);
    return json::parse(file);
}

// Dumping as JSON quotes the text and escapes control characters, so a tab or line feed in an
// input shows in the message.
std::string describe(const json& c) {
    std::string text = "input " + json(c.at("input")).dump();
    if (c.contains("base") && !c.at("base").is_null()) text += " base " + c.at("base").dump();
    return text;
}

TEST(UrlWebPlatformSuite, EverySpecialOrFailingCaseMatches) {
    if (!std::filesystem::exists(kSuitePath)) GTEST_SKIP() << kSuitePath << " is absent";
    const json suite = load_suite();
    int checked = 0;
    for (const json& c : suite) {
        if (!c.is_object()) continue;  // comment lines
        Outcome o = run_case(c);
        if (!o.counts_as_special) continue;
        ++checked;
        EXPECT_EQ(o.mismatch, "") << describe(c);
    }
    // Guards against passing on a suite in which no case was selected.
    EXPECT_GT(checked, 0);
    RecordProperty("special_or_failing_cases", checked);
}

// Non-special schemes (opaque hosts and paths) get their own tally; every case is expected
// to pass here as well.
TEST(UrlWebPlatformSuite, NonSpecialCasesMatch) {
    if (!std::filesystem::exists(kSuitePath)) GTEST_SKIP() << kSuitePath << " is absent";
    const json suite = load_suite();
    int total = 0;
    int passed = 0;
    for (const json& c : suite) {
        if (!c.is_object()) continue;
        Outcome o = run_case(c);
        // The exact opposite of the other test's filter, so no case is dropped by both.
        if (o.counts_as_special) continue;
        ++total;
        if (o.mismatch.empty()) {
            ++passed;
        } else {
            // A non-fatal failure, so the loop goes on and the tally below covers the whole suite.
            ADD_FAILURE() << describe(c) << ": " << o.mismatch;
        }
    }
    std::cout << "non-special cases passed: " << passed << " of " << total << "\n";
    RecordProperty("non_special_passed", passed);
    RecordProperty("non_special_total", total);
}

}  // namespace
