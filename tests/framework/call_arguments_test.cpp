// The argument step: how a call's JSON or byte body turns into typed arguments, and the
// exact failure texts the page receives.
#include "framework/call_arguments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvi::fw {
namespace {

constexpr const char* kType = "The JSON element does not have the requested type.";

std::string invalid(std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `cmd`: " + std::string(reason);
}

TEST(CallArguments, TextKinds) {
    struct Case {
        const char* body;
        std::optional<std::string> required;  // the answer of text("k"), or its error below
        std::string required_error;
        std::optional<std::string> optional;  // nullopt: absent
        std::string optional_error;
    };
    const std::string missing = invalid("k", "command cmd missing required key k");
    const Case cases[] = {
        {R"({"k":"v"})", "v", "", "v", ""},
        {R"({"k":""})", "", "", "", ""},
        {R"({"k":"a\"b\\c\u00e9\n"})", "a\"b\\c\xc3\xa9\n", "", "a\"b\\c\xc3\xa9\n", ""},
        {R"({})", std::nullopt, missing, std::nullopt, ""},
        {R"({"other":"v"})", std::nullopt, missing, std::nullopt, ""},
        {R"({"k":null})", std::nullopt, invalid("k", kType), std::nullopt, ""},
        {R"({"k":5})", std::nullopt, invalid("k", kType), std::nullopt, invalid("k", kType)},
        {R"({"k":["v"]})", std::nullopt, invalid("k", kType), std::nullopt, invalid("k", kType)},
        {R"({"k":"first","k":"second"})", "first", "", "first", ""},
        {"{ \"k\" :\t\"v w\" \n, \"x\": 1 }", "v w", "", "v w", ""},
        {R"({"x":"\"k\"","k":"\\"})", "\\", "", "\\", ""},
        {R"({"k":"tail\""})", "tail\"", "", "tail\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto args = CallArguments::from_json(c.body);
        auto required = args.text("cmd", "k");
        if (c.required) {
            ASSERT_TRUE(required) << required.error();
            EXPECT_EQ(*required, *c.required);
        } else {
            ASSERT_FALSE(required);
            EXPECT_EQ(required.error(), c.required_error);
        }
        auto optional = args.optional_text("cmd", "k");
        if (c.optional_error.empty()) {
            ASSERT_TRUE(optional) << optional.error();
            EXPECT_EQ(*optional, c.optional);
        } else {
            ASSERT_FALSE(optional);
            EXPECT_EQ(optional.error(), c.optional_error);
        }
        // Taking the text answers what reading it answers; a taken call reads no more.
        auto spent = CallArguments::from_json(c.body);
        auto taken = spent.take_text("cmd", "k");
        EXPECT_EQ(taken, required) << (taken ? *taken : taken.error());
        if (taken) {
            EXPECT_EQ(spent.optional_text("cmd", "k"),
                      std::unexpected(std::string("invalid args for command `cmd`: "
                                                  "the call's arguments were already taken")));
        }
    }
}

TEST(CallArguments, NumberKinds) {
    constexpr double kAbsent = -12345.5;  // marks "absent" in the table
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* value;
        double f64;  // kAbsent, or NaN for an error
        float f32;   // kAbsent, or NaN for an error
        std::optional<std::uint64_t> count;
        bool count_error;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"null", kAbsent, kAbsent, std::nullopt, false},
        {"0", 0, 0, 0, false},
        {"1280", 1280, 1280, 1280, false},
        {"-3.5", -3.5, -3.5f, std::nullopt, true},
        {"1.5", 1.5, 1.5f, std::nullopt, true},
        {"1e3", 1000, 1000, std::nullopt, true},
        {"1.0", 1, 1, std::nullopt, true},
        {"18446744073709551615", 18446744073709551615.0, 18446744073709551615.0f,
         18446744073709551615ull, false},
        {"18446744073709551616", 18446744073709551616.0, 18446744073709551616.0f, std::nullopt,
         true},
        {"0.1", 0.1, 0.1f, std::nullopt, true},
        {"1e300", 1e300, kInf, std::nullopt, true},
        {"-1e300", -1e300, -kInf, std::nullopt, true},
        {"3.4028235e38", 3.4028235e38, 3.4028235e38f, std::nullopt, true},
        {"\"12\"", nan, nan, std::nullopt, true},
        {"true", nan, nan, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto args = CallArguments::from_json(std::string(R"({"n":)") + c.value + "}");
        auto f64 = args.optional_f64("cmd", "n");
        auto f32 = args.optional_f32("cmd", "n");
        auto count = args.optional_count("cmd", "n");
        if (std::isnan(c.f64)) {
            ASSERT_FALSE(f64);
            EXPECT_EQ(f64.error(), invalid("n", kType));
        } else if (c.f64 == kAbsent) {
            ASSERT_TRUE(f64);
            EXPECT_FALSE(f64->has_value());
        } else {
            ASSERT_TRUE(f64 && f64->has_value());
            EXPECT_EQ(**f64, c.f64);
        }
        if (std::isnan(c.f32)) {
            ASSERT_FALSE(f32);
        } else if (c.f32 == static_cast<float>(kAbsent)) {
            ASSERT_TRUE(f32);
            EXPECT_FALSE(f32->has_value());
        } else {
            ASSERT_TRUE(f32 && f32->has_value());
            EXPECT_EQ(**f32, c.f32);
        }
        if (c.count_error) {
            ASSERT_FALSE(count);
            EXPECT_TRUE(count.error().starts_with("invalid args `n` for command `cmd`: "));
        } else {
            ASSERT_TRUE(count);
            EXPECT_EQ(*count, c.count);
        }
    }
    // A missing key is absent for every optional kind.
    auto empty = CallArguments::from_json("{}");
    EXPECT_EQ(empty.optional_f64("cmd", "n").value(), std::nullopt);
    EXPECT_EQ(empty.optional_f32("cmd", "n").value(), std::nullopt);
    EXPECT_EQ(empty.optional_count("cmd", "n").value(), std::nullopt);
}

TEST(CallArguments, ByteBodiesHaveNoKeys) {
    auto args = CallArguments::from_bytes(std::string("\x01\x02{\"text\":\"x\"}", 14));
    EXPECT_TRUE(args.check_shape("tts_speak"));
    const std::string reason =
        "invalid args `text` for command `tts_speak`: command tts_speak expected a value for key "
        "text but the IPC call used a bytes payload";
    EXPECT_EQ(args.text("tts_speak", "text").error(), reason);
    EXPECT_EQ(args.optional_text("tts_speak", "text").error(), reason);
    EXPECT_FALSE(args.optional_f32("tts_speak", "text"));
    EXPECT_FALSE(args.optional_count("tts_speak", "text"));
}

TEST(CallArguments, BodiesThatAreNotOneJsonObject) {
    // Malformed values are refused too, also where no command reads them: a misspelt atom,
    // a bad number or escape, nesting past any real call.
    const std::string bad[] = {
        "",
        "[1,2]",
        "null",
        "\"text\"",
        "{",
        "{\"a\":}",
        "{\"a\" 1}",
        "{\"a\":1} trailing",
        "{\"a\":\"\xff\"}",
        "{\"a\":[1,}",
        "{\"a\":\"x}",
        "{\"a\":tru}",
        "{\"a\":nulll}",
        "{\"a\":01}",
        "{\"a\":1.}",
        "{\"a\":-}",
        "{\"a\":\"\\x\"}",
        "{\"a\":\"\\ud800\"}",
        "{\"a\":\"x\ty\"}",
        "{\"a\":\"x\x01\"}",
        "{\"a\":\"" + std::string(70000, 'A') + "\xc3\"}",
        "{\"a\":\"" + std::string(70000, 'A') + "\\q\"}",
        "{\"a\":[1,{\"b\":nul}]}",
        "{\"\\ud800\":1}",
        "{\"ok\":{\"\\x\":1}}",
        "{\"ok\":1,\"a\":{\"b\":[true,fals]}}",
        "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"};
    for (const std::string& body : bad) {
        SCOPED_TRACE(body.substr(0, 60));
        auto args = CallArguments::from_json(body);
        auto shape = args.check_shape("cmd");
        ASSERT_FALSE(shape);
        EXPECT_TRUE(shape.error().starts_with("invalid args for command `cmd`: "));
        // Reading a key answers the same text, never a crash.
        EXPECT_EQ(args.text("cmd", "a").error(), shape.error());
        EXPECT_EQ(args.optional_count("cmd", "zz").error(), shape.error());
    }
    const std::string good[] = {
        "{}", " { \"a\" : [1, {\"b\": null}] } ", "{\"a\":1}\n",
        "{\"a\":[true,false,null,-0.5e-3,18446744073709551616,\"\\u00e9\\n\"],\"b\":{}}",
        "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}"};
    for (const std::string& body : good) {
        SCOPED_TRACE(body.substr(0, 60));
        EXPECT_TRUE(CallArguments::from_json(body).check_shape("cmd"));
    }
}

// Several calls read on one thread, in turns, each after a failed read too: every read
// answers from its own body.
TEST(CallArguments, ReadsOfSeveralCallsInTurnsKeepToTheirOwnBody) {
    auto first = CallArguments::from_json(R"({"k":"one","n":1,"x":"a"})");
    auto second = CallArguments::from_json(R"({"k":"two","n":2})");
    EXPECT_EQ(first.text("cmd", "k"), "one");
    EXPECT_EQ(second.text("cmd", "k"), "two");
    EXPECT_EQ(first.optional_count("cmd", "n").value_or(std::nullopt), 1u);
    EXPECT_EQ(first.optional_count("cmd", "x").error(), invalid("x", kType));
    EXPECT_EQ(first.text("cmd", "x"), "a");
    EXPECT_EQ(first.text("cmd", "k"), "one");
    CallArguments moved = std::move(first);
    EXPECT_EQ(moved.text("cmd", "x"), "a");
    EXPECT_EQ(second.optional_count("cmd", "n").value_or(std::nullopt), 2u);
}

TEST(CallArguments, LargeTextArrivesWhole) {
    std::string data(3 * 1024 * 1024, 'A');
    for (std::size_t i = 0; i < data.size(); i += 97) data[i] = '+';
    auto args = CallArguments::from_json("{\"data\":\"" + data + "\"}");
    ASSERT_TRUE(args.check_shape("korvi_update_chunk"));
    auto text = args.text("korvi_update_chunk", "data");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, data);
    auto taken = args.take_text("korvi_update_chunk", "data");
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, data);

    // One escape anywhere in a large text: read through the full reader, still whole.
    auto escaped = CallArguments::from_json("{\"data\":\"" + data + "\\/\"}");
    ASSERT_TRUE(escaped.check_shape("korvi_update_chunk"));
    auto unescaped = escaped.text("korvi_update_chunk", "data");
    ASSERT_TRUE(unescaped);
    EXPECT_EQ(*unescaped, data + "/");
    auto taken_unescaped = escaped.take_text("korvi_update_chunk", "data");
    ASSERT_TRUE(taken_unescaped);
    EXPECT_EQ(*taken_unescaped, data + "/");
}

}  // namespace
}  // namespace korvi::fw
