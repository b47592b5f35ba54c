// The argument step: how a call's JSON or byte body turns into typed arguments, and the
// exact failure texts the page receives.
#include "framework/call_arguments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvi::fw {
namespace {

// The reason expected wherever a key is present but holds another JSON type than the one asked
// for.
constexpr const char* kType = "The JSON element does not have the requested type.";

// Builds the full text for one key, so invalid("k", "r") gives "invalid args `k` for command
// `cmd`: r". The command is fixed, so a test that expects a failure under another command name
// must spell its text out.
std::string invalid(std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `cmd`: " + std::string(reason);
}

TEST(CallArguments, TextKinds) {
    // Each row sends one body through text, optional_text and take_text. An empty error string
    // means that the read is expected to succeed.
    struct Case {
        const char* body;
        std::optional<std::string> required;  // the answer of text("k"), or its error below
        std::string required_error;
        std::optional<std::string> optional;  // nullopt: absent
        std::string optional_error;
    };
    const std::string missing = invalid("k", "command cmd missing required key k");
    // Null and a missing key are both absent for the optional read, but fail the required one with
    // different reasons. Of two equal keys the first counts. The row whose x value contains a
    // quoted k makes sure that a key's name inside a string is not mistaken for the key.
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
            // Compares whole optionals, so a row expecting absence is checked here as well as one
            // expecting a value.
            EXPECT_EQ(*optional, c.optional);
        } else {
            ASSERT_FALSE(optional);
            EXPECT_EQ(optional.error(), c.optional_error);
        }
        // Taking the text answers what reading it answers; a taken call reads no more.
        auto spent = CallArguments::from_json(c.body);
        // Works on a second object built from the same body, because a successful take ends all
        // further reads of that object.
        auto taken = spent.take_text("cmd", "k");
        EXPECT_EQ(taken, required) << (taken ? *taken : taken.error());
        // Only a take that succeeded is followed up here. The text for a spent call names no key,
        // since the fault lies with the call as a whole.
        if (taken) {
            EXPECT_EQ(spent.optional_text("cmd", "k"),
                      std::unexpected(std::string("invalid args for command `cmd`: "
                                                  "the call's arguments were already taken")));
        }
    }
}

TEST(CallArguments, NumberKinds) {
    // Exactly representable in float too, so the cast used in the f32 comparison below loses
    // nothing. No row may use it as a real value.
    constexpr double kAbsent = -12345.5;  // marks "absent" in the table
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* value;
        double f64;  // kAbsent, or NaN for an error
        float f32;   // kAbsent, or NaN for an error
        // Nullopt has two meanings here: absent when count_error is false, and merely unused when
        // it is true.
        std::optional<std::uint64_t> count;
        bool count_error;
    };
    // NaN compares unequal even to itself, so the loop has to recognise it with std::isnan before
    // any == test.
    const double nan = std::nan("");
    // A count accepts only a plain non-negative integer, so 1.0 and 1e3 are refused although they
    // are whole numbers. 18446744073709551615 is the largest 64-bit value, and one more is an
    // error instead of wrapping round. A number too big for float becomes infinity, not an error.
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
        // The value is pasted in as raw JSON, so 1.5 becomes {"n":1.5}, while the row with quotes
        // yields a string.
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
            // Two layers have to be checked: the outer one says that the read did not fail, the
            // inner one that the key was not absent. Only then is the double dereference valid.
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
            // Only the prefix is compared, which leaves the reason free to differ between a wrong
            // type and a number that is no valid count.
            EXPECT_TRUE(count.error().starts_with("invalid args `n` for command `cmd`: "));
        } else {
            ASSERT_TRUE(count);
            EXPECT_EQ(*count, c.count);
        }
    }
    // A missing key is absent for every optional kind.
    auto empty = CallArguments::from_json("{}");
    // If the read failed, value() would throw and fail the test, so an error cannot pass for an
    // absent key.
    EXPECT_EQ(empty.optional_f64("cmd", "n").value(), std::nullopt);
    EXPECT_EQ(empty.optional_f32("cmd", "n").value(), std::nullopt);
    EXPECT_EQ(empty.optional_count("cmd", "n").value(), std::nullopt);
}

TEST(CallArguments, ByteBodiesHaveNoKeys) {
    // Two control bytes and the twelve characters of a JSON object make up the 14 bytes. The
    // object holds the very key read below, so a reader that looked for JSON inside a byte body
    // would be caught.
    auto args = CallArguments::from_bytes(std::string("\x01\x02{\"text\":\"x\"}", 14));
    // A byte body is a valid shape in itself; it only becomes an error once a command asks for a
    // key.
    EXPECT_TRUE(args.check_shape("tts_speak"));
    const std::string reason =
        "invalid args `text` for command `tts_speak`: command tts_speak expected a value for key "
        "text but the IPC call used a bytes payload";
    EXPECT_EQ(args.text("tts_speak", "text").error(), reason);
    // The optional read fails with the same text as the required one: a byte body is not treated
    // as an object that lacks the key.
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
    // The bodies fail in different places: some at the first character, some behind 70000 good
    // ones, some inside a value that is never read. The last one nests 100000 arrays and has to
    // come back as an error instead of exhausting the stack.
    for (const std::string& body : bad) {
        // Cut to 60 characters because the longest bodies run to 200000 bytes and would drown the
        // failure message.
        SCOPED_TRACE(body.substr(0, 60));
        auto args = CallArguments::from_json(body);
        auto shape = args.check_shape("cmd");
        ASSERT_FALSE(shape);
        EXPECT_TRUE(shape.error().starts_with("invalid args for command `cmd`: "));
        // Reading a key answers the same text, never a crash.
        EXPECT_EQ(args.text("cmd", "a").error(), shape.error());
        // No body contains this key, so the read must report the malformed body before it may
        // answer that the key is absent.
        EXPECT_EQ(args.optional_count("cmd", "zz").error(), shape.error());
    }
    const std::string good[] = {
        "{}", " { \"a\" : [1, {\"b\": null}] } ", "{\"a\":1}\n",
        "{\"a\":[true,false,null,-0.5e-3,18446744073709551616,\"\\u00e9\\n\"],\"b\":{}}",
        "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}"};
    // These mark the accepted side of the same rules: white space around the object, a number
    // beyond 64 bits that nobody reads, and 100 nested arrays.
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
    // value_or turns a failed read into nullopt, which differs from 1, so an error fails the
    // comparison without a separate check.
    EXPECT_EQ(first.optional_count("cmd", "n").value_or(std::nullopt), 1u);
    // This read fails on purpose, and the next line reads the same key as text to show that a
    // failed read leaves nothing behind.
    EXPECT_EQ(first.optional_count("cmd", "x").error(), invalid("x", kType));
    EXPECT_EQ(first.text("cmd", "x"), "a");
    EXPECT_EQ(first.text("cmd", "k"), "one");
    // The new object has to answer from the body it took over. The old one is not read again after
    // the move.
    CallArguments moved = std::move(first);
    EXPECT_EQ(moved.text("cmd", "x"), "a");
    EXPECT_EQ(second.optional_count("cmd", "n").value_or(std::nullopt), 2u);
}

TEST(CallArguments, LargeTextArrivesWhole) {
    std::string data(3 * 1024 * 1024, 'A');
    // Breaks up the run of equal letters. Because 97 is odd, a block repeated or shifted by a
    // power of two would not line up with the marks and would show in the comparison.
    for (std::size_t i = 0; i < data.size(); i += 97) data[i] = '+';
    // Neither A nor + needs escaping, so plain concatenation gives valid JSON whose text equals
    // data byte for byte.
    auto args = CallArguments::from_json("{\"data\":\"" + data + "\"}");
    ASSERT_TRUE(args.check_shape("korvi_update_chunk"));
    auto text = args.text("korvi_update_chunk", "data");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, data);
    // Has to come after text(), since a taken call answers no further reads.
    auto taken = args.take_text("korvi_update_chunk", "data");
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, data);

    // One escape anywhere in a large text: read through the full reader, still whole.
    auto escaped = CallArguments::from_json("{\"data\":\"" + data + "\\/\"}");
    ASSERT_TRUE(escaped.check_shape("korvi_update_chunk"));
    auto unescaped = escaped.text("korvi_update_chunk", "data");
    ASSERT_TRUE(unescaped);
    // The body ends in the JSON escape \/, which stands for a plain slash, so the result is one
    // character longer than data.
    EXPECT_EQ(*unescaped, data + "/");
    auto taken_unescaped = escaped.take_text("korvi_update_chunk", "data");
    ASSERT_TRUE(taken_unescaped);
    EXPECT_EQ(*taken_unescaped, data + "/");
}

// The structured kinds: each answers its value, nullopt for an absent or null key, or the
// framework's text naming the key (and, inside the value, where the fault is).
TEST(CallArguments, BooleansBytesAndTexts) {
    // One value is read as a flag, as bytes and as texts, so each row also shows which kinds
    // refuse it.
    struct Case {
        const char* value;
        std::optional<bool> flag;  // nullopt with flag_ok: absent
        bool flag_ok;
        std::optional<std::vector<std::uint8_t>> bytes;
        std::string bytes_error;  // the reason after the prefix, when it fails
        std::optional<std::vector<std::string>> texts;
        bool texts_ok;
    };
    // Nothing is converted: 0 is not false, and "1" is a text but not a byte. An empty array suits
    // both list kinds and differs from null, which is absent. 256 is an integer outside the byte
    // range and gets a reason of its own, while -1 and 1.5 count as the wrong type.
    const Case cases[] = {
        {"null", std::nullopt, true, std::nullopt, "", std::nullopt, true},
        {"true", true, true, std::nullopt, kType, std::nullopt, false},
        {"false", false, true, std::nullopt, kType, std::nullopt, false},
        {"0", std::nullopt, false, std::nullopt, kType, std::nullopt, false},
        {"[]", std::nullopt, false, std::vector<std::uint8_t>{}, "", std::vector<std::string>{},
         true},
        {"[0, 1, 255]", std::nullopt, false, std::vector<std::uint8_t>{0, 1, 255}, "", std::nullopt,
         false},
        {"[0, 256]", std::nullopt, false, std::nullopt, "`[1]`: a byte is a number from 0 to 255",
         std::nullopt, false},
        {"[1, -1]", std::nullopt, false, std::nullopt, std::string("`[1]`: ") + kType, std::nullopt,
         false},
        {"[1.5]", std::nullopt, false, std::nullopt, std::string("`[0]`: ") + kType, std::nullopt,
         false},
        {"[\"1\"]", std::nullopt, false, std::nullopt, std::string("`[0]`: ") + kType,
         std::vector<std::string>{"1"}, true},
        {"[\"a\", \"\\u00e9/\"]", std::nullopt, false, std::nullopt, std::string("`[0]`: ") + kType,
         std::vector<std::string>{"a", "\xc3\xa9/"}, true},
        {"[\"a\", null]", std::nullopt, false, std::nullopt, std::string("`[0]`: ") + kType,
         std::nullopt, false},
        {"\"abc\"", std::nullopt, false, std::nullopt, kType, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto args = CallArguments::from_json(std::string(R"({"k":)") + c.value + "}");
        auto flag = args.optional_bool("cmd", "k");
        // Has to be fatal: the branches below read the value or the error according to flag_ok,
        // and reading the one that is not there is invalid.
        ASSERT_EQ(flag.has_value(), c.flag_ok);
        if (c.flag_ok) {
            EXPECT_EQ(*flag, c.flag);
        } else {
            EXPECT_EQ(flag.error(), invalid("k", kType));
        }
        auto bytes = args.optional_bytes("cmd", "k");
        // An empty reason covers both null, where nullopt is expected, and the empty array, where
        // an empty vector is.
        if (c.bytes_error.empty()) {
            ASSERT_TRUE(bytes) << bytes.error();
            EXPECT_EQ(*bytes, c.bytes);
        } else {
            ASSERT_FALSE(bytes);
            EXPECT_EQ(bytes.error(), invalid("k", c.bytes_error));
        }
        auto texts = args.optional_texts("cmd", "k");
        // For texts the table records only whether the read succeeds; the reason is printed on a
        // mismatch but not compared.
        ASSERT_EQ(texts.has_value(), c.texts_ok) << (texts ? "" : texts.error());
        if (c.texts_ok) {
            EXPECT_EQ(*texts, c.texts);
        }
    }
    auto empty = CallArguments::from_json("{}");
    EXPECT_EQ(empty.optional_bool("cmd", "k").value(), std::nullopt);
    EXPECT_EQ(empty.optional_bytes("cmd", "k").value(), std::nullopt);
    EXPECT_EQ(empty.optional_texts("cmd", "k").value(), std::nullopt);
}

TEST(CallArguments, ResourcePairsAndPoints) {
    const std::string not_pair = "expected [rid, kind]";
    // The two kinds exclude each other, a pair being an array and a point an object, so each row
    // expects an error from at least one of them.
    struct Case {
        const char* value;
        std::optional<ResourceRef> ref;
        std::string ref_error;
        std::optional<Point> point;
        std::string point_error;
    };
    // A pair needs exactly two elements, a non-negative number and then a string. In a point the
    // order of members is free, the first of two equal members counts, unknown ones are ignored,
    // and a missing one is named in the reason.
    const Case cases[] = {
        {R"([3, "Menu"])", ResourceRef{3, "Menu"}, "", std::nullopt, kType},
        {R"([3])", std::nullopt, "`[]`: " + not_pair, std::nullopt, kType},
        {R"([3, "Menu", 1])", std::nullopt, "`[]`: " + not_pair, std::nullopt, kType},
        {R"(["Menu", 3])", std::nullopt, std::string("`[0]`: ") + kType, std::nullopt, kType},
        {R"([-1, "Menu"])", std::nullopt, std::string("`[0]`: ") + kType, std::nullopt, kType},
        {R"({"x": 1.5, "y": -2})", std::nullopt, kType, Point{1.5, -2}, ""},
        {R"({"y": 2, "x": 1, "x": 9, "z": "no"})", std::nullopt, kType, Point{1, 2}, ""},
        {R"({"x": 1})", std::nullopt, kType, std::nullopt, "`y`: a value is required here"},
        {R"({"x": "1", "y": 2})", std::nullopt, kType, std::nullopt, std::string("`x`: ") + kType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto args = CallArguments::from_json(std::string(R"({"k":)") + c.value + "}");
        auto ref = args.optional_resource("cmd", "k");
        if (c.ref_error.empty()) {
            ASSERT_TRUE(ref) << ref.error();
            EXPECT_EQ(*ref, c.ref);
        } else {
            ASSERT_FALSE(ref);
            // A pair's own fault names the pair itself; `[]` above stands for that.
            std::string reason = c.ref_error;
            // The marker is six characters long, so "`[]`: expected [rid, kind]" is cut to
            // "expected [rid, kind]". A reason that starts with "`[0]`: " does not match and stays
            // whole.
            if (reason.starts_with("`[]`: ")) reason = reason.substr(6);
            EXPECT_EQ(ref.error(), invalid("k", reason));
        }
        auto point = args.optional_point("cmd", "k");
        if (c.point_error.empty()) {
            ASSERT_TRUE(point) << point.error();
            EXPECT_EQ(*point, c.point);
        } else {
            ASSERT_FALSE(point);
            EXPECT_EQ(point.error(), invalid("k", c.point_error));
        }
    }
    auto list =
        CallArguments::from_json(R"({"items":[[1,"MenuItem"],[2,"Check"]],"bad":[[1,"a"],[2]]})");
    // In a list the position of the faulty pair is added: the second element of "bad" has no kind,
    // so its reason starts with `[1]`, whereas a single pair gives no position.
    auto refs = list.optional_resources("cmd", "items");
    ASSERT_TRUE(refs) << refs.error();
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(*refs, (std::vector<ResourceRef>{{1, "MenuItem"}, {2, "Check"}}));
    EXPECT_EQ(list.optional_resources("cmd", "bad").error(), invalid("bad", "`[1]`: " + not_pair));
}

TEST(CallArguments, NestedItemOptions) {
    auto args = CallArguments::from_json(R"({"options": {
        "id": "file", "text": "File", "enabled": false, "accelerator": null, "unknown": [1],
        "items": [
            {"kind": "MenuItem", "id": "open", "accelerator": "<Control>o", "checked": true},
            [7, "Check"],
            {"kind": "Submenu", "text": "Recent", "items": [{"kind": "Icon", "icon": 4}]},
            {"kind": "Predefined", "item": "Quit", "kind": "ignored"}
        ]}})");
    auto options = args.optional_item_options("plugin:menu|new", "options");
    ASSERT_TRUE(options) << options.error();
    // Checked apart from the line above because an absent key also reads without error, and the
    // reference taken next needs a real value.
    ASSERT_TRUE(options->has_value());
    const ItemOptions& top = **options;
    EXPECT_EQ(top.id, "file");
    EXPECT_EQ(top.text, "File");
    EXPECT_EQ(top.enabled, false);
    // The body does carry this key, but with null, which counts as absent. The unknown key beside
    // it is skipped together with its array.
    EXPECT_EQ(top.accelerator, std::nullopt);
    ASSERT_TRUE(top.items);
    ASSERT_EQ(top.items->size(), 4u);
    const auto& items = *top.items;
    EXPECT_EQ(items[0].kind, "MenuItem");
    EXPECT_EQ(items[0].options.id, "open");
    EXPECT_EQ(items[0].options.accelerator, "<Control>o");
    EXPECT_EQ(items[0].options.checked, true);
    // An entry written as a pair fills in existing, unlike the entries written as objects, which
    // give a kind and options.
    EXPECT_EQ(items[1].existing, (ResourceRef{7, "Check"}));
    EXPECT_EQ(items[2].kind, "Submenu");
    ASSERT_TRUE(items[2].options.items);
    ASSERT_EQ(items[2].options.items->size(), 1u);
    EXPECT_EQ((*items[2].options.items)[0].options.icon, 4u);
    // This entry has two kind members, and the first one wins here as it does for top-level keys.
    EXPECT_EQ(items[3].kind, "Predefined");
    EXPECT_EQ(items[3].options.item, "Quit");

    // A fault anywhere inside names its place.
    const std::pair<const char*, std::string> faults[] = {
        {R"({"options": 5})", kType},
        {R"({"options": {"enabled": "yes"}})", std::string("`enabled`: ") + kType},
        {R"({"options": {"icon": -1}})", std::string("`icon`: ") + kType},
        {R"({"options": {"items": [{"text": "no kind"}]}})",
         "`items[0].kind`: a value is required here"},
        {R"({"options": {"items": [{"kind": null}]}})",
         "`items[0].kind`: a value is required here"},
        {R"({"options": {"items": ["MenuItem"]}})",
         "`items[0]`: expected {kind, ...options} or [rid, kind]"},
        {R"({"options": {"items": [{"kind": "Submenu", "items": [[1]]}]}})",
         "`items[0].items[0]`: expected [rid, kind]"},
        {R"({"options": {"items": [{"kind": "Submenu", "items": [{"kind": 1}]}]}})",
         std::string("`items[0].items[0].kind`: ") + kType},
    };
    // The path in a reason starts below the key being read and grows with each level: a wrong kind
    // in the first item of the first submenu is `items[0].items[0].kind`. A null kind is reported
    // like a missing one, as a value that is required.
    for (const auto& [body, reason] : faults) {
        SCOPED_TRACE(body);
        auto bad = CallArguments::from_json(body).optional_item_options("cmd", "options");
        ASSERT_FALSE(bad);
        EXPECT_EQ(bad.error(), invalid("options", reason));
    }
    EXPECT_EQ(CallArguments::from_json("{}").optional_item_options("cmd", "options").value(),
              std::nullopt);
    // Every structured kind reports a raw body and a malformed one as the scalar kinds do.
    auto raw = CallArguments::from_bytes("\x01");
    // The end of the text is enough to tell a byte body from a wrong type or an absent key.
    EXPECT_TRUE(raw.optional_bytes("cmd", "k").error().ends_with("used a bytes payload"));
    auto broken = CallArguments::from_json(R"({"k":[1,}")");
    // The array is cut short, so the body as a whole is malformed and the text names no key, even
    // though k is the key being read.
    EXPECT_TRUE(broken.optional_item_options("cmd", "k")
                    .error()
                    .starts_with("invalid args for command `cmd`: "));
}

}  // namespace
}  // namespace korvi::fw
