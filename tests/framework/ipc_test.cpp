// Page calls through the real IPC scheme: a real window loads an asset page whose script
// calls the host with the page API.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// Answers every argument kind of the call as an object, or the first argument error.
CommandResult read_all_kinds(const Call& call) {
    // Keys are read in the order t, o, d, f, c, and the first failure ends the call, so with
    // several bad arguments only the earliest is reported. `t` is required, the others may be
    // missing.
    json out = json::object();
    auto t = call.text("t");
    if (!t) return std::unexpected(t.error());
    out["t"] = *t;
    auto o = call.optional_text("o");
    if (!o) return std::unexpected(o.error());
    // Two layers: the outer one tells a failed read from a good one, the inner one whether there
    // was a value. "<absent>" stands for no value, so the page can tell it from a real one.
    out["o"] = o->has_value() ? json(**o) : json("<absent>");
    auto d = call.optional_f64("d");
    if (!d) return std::unexpected(d.error());
    out["d"] = d->has_value() ? json(**d) : json("<absent>");
    auto f = call.optional_f32("f");
    if (!f) return std::unexpected(f.error());
    // The single-precision value as text, so infinity survives the trip.
    out["f"] = f->has_value() ? json(std::to_string(**f)) : json("<absent>");
    auto c = call.optional_count("c");
    if (!c) return std::unexpected(c.error());
    // Sent as text because page numbers are doubles and could not hold every large count exactly.
    // A count of 7 arrives as "7".
    out["c"] = c->has_value() ? json(std::to_string(**c)) : json("<absent>");
    return Answer(out);
}

// `not_mine` and `plugin:tray|new` are permitted here although the handler has no branch for them.
// That separates "not found" from "not allowed", which is the answer for commands left out of this
// list.
AppOptions ipc_options(std::string page_body) {
    AppOptions options;
    options.assets["/index.html"] = report_page(page_body);
    options.permissions->commands = {"echo",
                                     "fail",
                                     "kinds",
                                     "keyless",
                                     "not_mine",
                                     "plugin:app|name",
                                     "plugin:app|version",
                                     "plugin:app|identifier",
                                     "plugin:app|framework_version",
                                     "plugin:tray|new"};
    // Returning false says that the command is not this handler's, and it does so without
    // replying. Each branch that returns true has already replied.
    options.handler = [](CallPtr call) {
        const auto& name = call->command();
        if (name == "echo") {
            auto word = call->text("word");
            call->reply(word ? CommandResult(Answer(json{{"echo", *word}}))
                             : CommandResult(std::unexpected(word.error())));
        } else if (name == "fail") {
            call->reply(std::unexpected("fail: it went wrong"));
        } else if (name == "kinds") {
            call->reply(read_all_kinds(*call));
        } else if (name == "keyless") {
            // Reads no argument at all, which lets the body tests send it anything.
            call->reply(Answer(json("fine")));
        } else {
            return false;
        }
        return true;
    };
    return options;
}

// On a wrong number of reports it records a failure and returns an empty object, so the caller
// never parses a missing report. ADD_FAILURE is used because the ASSERT macros cannot leave a
// function that returns a value.
json single_report(const Run& run) {
    EXPECT_EQ(run.exit_code, 0);
    if (run.reports.size() != 1) {
        ADD_FAILURE() << "expected one report, got " << run.reports.size();
        return json::object();
    }
    return json::parse(run.reports[0]);
}

// Runs `page_body` in the one window of an app with the options above; answers its report.
json report_of_page(std::string page_body) {
    auto run = run_app(ipc_options(std::move(page_body)), [](App& app) -> Status {
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        return {};
    });
    return single_report(run);
}

TEST(Ipc, AnswersFailuresAndRefusalsReachThePage) {
    // kSettleJs comes first because the lines after it call the `settle` it provides.
    std::string page = std::string(kSettleJs) + R"JS(
    out.echo = await settle(api.invoke('echo', { word: 'héllo "quoted"' }));
    out.fail = await settle(api.invoke('fail'));
    out.not_mine = await settle(api.invoke('not_mine', {}));
    out.refused = await settle(api.invoke('secret', {}));
    out.unknown_core = await settle(api.invoke('plugin:tray|new', {}));
    out.refused_core = await settle(api.invoke('plugin:window|set_size', {}));
    out.name = await settle(api.invoke('plugin:app|name'));
    out.version = await settle(api.invoke('plugin:app|version'));
    out.identifier = await settle(api.invoke('plugin:app|identifier'));
    out.framework = await settle(api.invoke('plugin:app|framework_version'));
    out.global_type = typeof window.)JS" +
                       std::string(kPageApiGlobal) +
                       R"JS(;
    )JS";
    json out = report_of_page(page);
    EXPECT_EQ(out["echo"], json({{"ok", {{"echo", "héllo \"quoted\""}}}}));
    EXPECT_EQ(out["fail"], json({{"error", "fail: it went wrong"}}));
    // Permitted, then declined by the handler. `secret` below is stopped by the permissions
    // instead, so the two errors must differ.
    EXPECT_EQ(out["not_mine"], json({{"error", "Command not_mine not found"}}));
    EXPECT_EQ(out["refused"], json({{"error", "Command secret not allowed by ACL"}}));
    EXPECT_EQ(out["unknown_core"], json({{"error", "Command plugin:tray|new not found"}}));
    // A core command gets the same refusal as an application command when it is not in the
    // permitted list.
    EXPECT_EQ(out["refused_core"],
              json({{"error", "Command plugin:window|set_size not allowed by ACL"}}));
    // The handler has no branch for the four plugin:app commands, so these answers come from the
    // framework itself.
    EXPECT_EQ(out["name"], json({{"ok", "Test-app"}}));
    EXPECT_EQ(out["version"], json({{"ok", "3.4.5"}}));
    EXPECT_EQ(out["identifier"], json({{"ok", "io.korvi.test.framework"}}));
    EXPECT_EQ(out["framework"], json({{"ok", "1.0.0"}}));
    EXPECT_EQ(out["global_type"], "object");
}

// The body a page sends is judged by the keys the command reads: a command that reads none
// runs on anything, one that reads a key needs one well-formed object, and member names are
// compared after unescaping.
TEST(Ipc, BodiesAreJudgedByTheKeysTheCommandReads) {
    // `body` is sent exactly as written, and `type` also tells the page script whether to send it
    // as text or as bytes.
    struct Case {
        const char* name;
        const char* command;
        std::string body;
        const char* type;
        json reply;  // {ok: value} or {error: text}; a string "prefix:..." matches an error start
    };
    const std::string shape_error = "prefix:invalid args for command `echo`: ";
    const Case cases[] = {
        {"keyless_array", "keyless", "[]", "application/json", {{"ok", "fine"}}},
        {"keyless_number", "keyless", "5", "application/json", {{"ok", "fine"}}},
        {"keyless_string", "keyless", "\"x\"", "application/json", {{"ok", "fine"}}},
        {"keyless_empty", "keyless", "", "application/json", {{"ok", "fine"}}},
        {"keyless_malformed", "keyless", "{\"a\":tru}", "application/json", {{"ok", "fine"}}},
        {"keyless_cut", "keyless", "{\"a\":", "application/json", {{"ok", "fine"}}},
        {"keyless_bytes", "keyless", "\x01\x02", "application/octet-stream", {{"ok", "fine"}}},
        {"core_array", "plugin:app|name", "[1]", "application/json", {{"ok", "Test-app"}}},
        {"core_malformed", "plugin:app|version", "{", "application/json", {{"ok", "3.4.5"}}},
        {"echo_array", "echo", "[]", "application/json", shape_error},
        {"echo_number", "echo", "5", "application/json", shape_error},
        {"echo_string", "echo", "\"word\"", "application/json", shape_error},
        {"echo_malformed", "echo", "{\"word\":\"x\",\"a\":tru}", "application/json", shape_error},
        {"echo_bad_key", "echo", "{\"\\ud800\":1,\"word\":\"x\"}", "application/json", shape_error},
        {"echo_escaped_key",
         "echo",
         "{\"\\u0077ord\":\"hi\"}",
         "application/json",
         {{"ok", {{"echo", "hi"}}}}},
        {"echo_escaped_tail",
         "echo",
         "{\"other\":1,\"wor\\u0064\":\"hi\\n\"}",
         "application/json",
         {{"ok", {{"echo", "hi\n"}}}}},
        {"echo_first_wins",
         "echo",
         "{\"\\u0077ord\":\"one\",\"word\":\"two\"}",
         "application/json",
         {{"ok", {{"echo", "one"}}}}},
        {"echo_not_a_prefix",
         "echo",
         "{\"\\u0077ordy\":\"hi\"}",
         "application/json",
         {{"error",
           "invalid args `word` for command `echo`: command echo missing required key word"}}},
        {"kinds_escaped",
         "kinds",
         "{\"\\u0074\":\"x\",\"\\u006f\":\"y\",\"\\u0064\":1.5,\"\\u0066\":2,\"\\u0063\":7}",
         "application/json",
         {{"ok", {{"t", "x"}, {"o", "y"}, {"d", 1.5}, {"f", "2.000000"}, {"c", "7"}}}}},
    };

    // Each row becomes an array of four strings. Dumped as JSON it is also a valid script literal,
    // with quotes and control characters escaped, so the bodies reach the page unchanged.
    json table = json::array();
    for (const Case& c : cases) {
        table.push_back({c.name, c.command, c.body, c.type});
    }
    // The script uses fetch rather than the page API, so malformed bodies go out as they are. The
    // command is percent-encoded because names such as plugin:app|name hold characters with no
    // place in a path. For the byte type each character code becomes one byte, so "\x01\x02" is
    // sent as two bytes.
    std::string page = R"JS(
    const table = )JS" +
                       table.dump() +
                       R"JS(;
    for (const [name, command, body, type] of table) {
      try {
        const data = type === 'application/json' ? body
            : Uint8Array.from(body, (ch) => ch.charCodeAt(0));
        const response = await fetch('korvi-ipc://localhost/' + encodeURIComponent(command),
            { method: 'POST', body: data, headers: { 'Content-Type': type } });
        const reply = JSON.parse(await response.text());
        out[name] = reply.ok ? { ok: reply.value } : { error: reply.error };
      } catch (e) { out[name] = { thrown: String(e) }; }
    }
    )JS";
    json out = report_of_page(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case the page did not report reads as null here, which fails either check below.
        const json& got = out[c.name];
        if (c.reply.is_string()) {
            // Drops the seven characters of "prefix:", leaving the start that the error text must
            // have. A string reply marks this kind of case, while an object reply is compared
            // whole.
            const std::string prefix = c.reply.get<std::string>().substr(7);
            ASSERT_TRUE(got.contains("error")) << got.dump();
            EXPECT_TRUE(got["error"].get<std::string>().starts_with(prefix)) << got.dump();
        } else {
            EXPECT_EQ(got, c.reply);
        }
    }
}

}  // namespace
}  // namespace korvi::fw::testing
