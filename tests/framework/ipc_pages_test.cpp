// Page calls judged as the engine reports them: by the calling frame's own origin and the
// calling web view's window; events between pages; hostile bodies; the page API as pages
// and injected scripts meet it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "framework/asset_scheme.hpp"
#include "framework/page_api.hpp"
#include "harness.hpp"
#include "page_server.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// The page API as a script expression, spliced into the pages below so that they follow the name
// in kPageApiGlobal.
const std::string kApi = "window." + std::string(kPageApiGlobal);

// Keys each parsed report by the string in `field`, or by "?" when the report has no such field. A
// later report with the same key replaces the earlier one, so callers check the size of the map or
// of run.reports as well.
std::map<std::string, json> reports_by(const Run& run, const std::string& field) {
    std::map<std::string, json> out;
    for (const auto& text : run.reports) {
        json report = json::parse(text);
        out[report.value(field, std::string("?"))] = report;
    }
    return out;
}

// A frame page that calls echo and posts {name, origin, result} to its parent.
const std::string kProbePage =
    "<!doctype html><script>\n"
    "const api = " +
    kApi + R"JS(;
const name = new URLSearchParams(location.search).get('name');
const post = (result) => parent.postMessage({ name, origin: self.origin, result }, '*');
if (!api) post({ error: 'no page API' });
else api.invoke('echo', { word: name }).then((v) => post({ ok: v }), (e) => post({ error: e }));
</script>)JS";

// One top page holds three frames that run the same probe script and differ only in origin. Each
// frame posts its result to the top page, which waits until three distinct names have arrived
// before it makes its own call and reports.
TEST(IpcPages, EachFrameIsJudgedByItsOwnOrigin) {
    PageServer server({{"/probe", kProbePage}});
    ASSERT_TRUE(server.valid());
    const std::string admitted = server.origin() + "/probe?name=admitted";
    const std::string foreign = server.origin(true) + "/probe?name=foreign";
    // The same server and path as the admitted frame. The sandbox attribute grants allow-scripts
    // but not allow-same-origin, so the frame gets an opaque origin, which scripts see as "null",
    // and the admitted host does not help it.
    const std::string sandboxed = server.origin() + "/probe?name=sandboxed";
    AppOptions options;
    options.assets["/index.html"] = report_page(R"JS(
    const results = {};
    const all = new Promise((done) => addEventListener('message', (e) => {
      results[e.data.name] = e.data;
      if (Object.keys(results).length === 3) done();
    }));
    const frame = (src, sandbox) => {
      const f = document.createElement('iframe');
      if (sandbox) f.setAttribute('sandbox', 'allow-scripts');
      f.src = src;
      document.body.appendChild(f);
    };
    frame(')JS" + admitted + R"JS(');
    frame(')JS" + foreign + R"JS(');
    frame(')JS" + sandboxed + R"JS(', true);
    await all;
    out.frames = results;
    out.top = await api.invoke('echo', { word: 'top' });
    )JS");
    options.permissions->commands = {"echo"};
    // The only remote host admitted. The foreign frame's origin comes from server.origin(true) and
    // is not covered by it.
    options.permissions->remote_hosts = {"127.0.0.1"};
    options.handler = [](CallPtr call) {
        if (call->command() != "echo") return false;
        auto word = call->text("word");
        call->reply(word ? CommandResult(Answer(json(*word)))
                         : CommandResult(std::unexpected(word.error())));
        return true;
    };
    // Kept so that the questions recorded during the run can be read once the app has ended.
    auto permissions = options.permissions;
    auto run = run_app(options, [](App& app) -> Status {
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0]);
    const json frames = out["frames"];
    EXPECT_EQ(frames["admitted"]["result"], json({{"ok", "admitted"}}));
    EXPECT_EQ(frames["foreign"]["result"], json({{"error", "Command echo not allowed by ACL"}}));
    EXPECT_EQ(frames["sandboxed"]["origin"], "null");
    EXPECT_EQ(frames["sandboxed"]["result"], json({{"error", "Command echo not allowed by ACL"}}));
    EXPECT_EQ(out["top"], "top");
    // What the tables were asked: the frame's origin, not the top page's; the label of the
    // web view's window.
    std::set<std::string> echo_origins;
    // The label checks apply to every question asked, whatever its command. Only the echo
    // questions add an origin, and the set folds repeated ones together.
    for (const auto& q : permissions->questions()) {
        EXPECT_EQ(q.window_label, "main");
        EXPECT_EQ(q.webview_label, "main");
        if (q.command != "echo") continue;
        switch (q.kind) {
            case CallOrigin::Kind::Local:
                echo_origins.insert("local");
                break;
            case CallOrigin::Kind::Opaque:
                echo_origins.insert("opaque");
                break;
            case CallOrigin::Kind::Remote:
                echo_origins.insert(q.origin);
                break;
        }
    }
    // One entry for each of the four callers: the top page is local, the sandboxed frame opaque,
    // and the other two appear under their own origins. Had the frames been judged by the top
    // page, only "local" would be here.
    EXPECT_EQ(echo_origins,
              (std::set<std::string>{"local", "opaque", server.origin(), server.origin(true)}));
}

// The three windows load the same page, so nothing in the call's arguments says which one is
// asking. The page reads its label from its own address, and the test compares that with the label
// the host finds through calling_window().
TEST(IpcPages, TheCallingWindowComesFromTheWebView) {
    AppOptions options;
    options.reports_expected = 3;
    options.assets["/index.html"] = report_page(std::string(kSettleJs) + R"JS(
    out.who = await settle(api.invoke('whoami'));
    out.label = new URLSearchParams(location.search).get('label');
    )JS");
    options.permissions->commands = {"whoami"};
    // The window outside window_labels must still be able to send its report, or the run would
    // fall short of the three it expects.
    options.permissions->open_commands = {"report"};
    options.permissions->window_labels = {"main", "private-1"};
    options.handler = [](CallPtr call) {
        if (call->command() != "whoami") return false;
        // A window that cannot be found becomes the error of this call, and the pointer is
        // followed only on success.
        auto window = call->calling_window();
        call->reply(window ? CommandResult(Answer(json((*window)->label())))
                           : CommandResult(std::unexpected(window.error())));
        return true;
    };
    auto run =
        run_app(options, windows_told_their_label({"main", "korvi-game", "private-1"}, "label"));
    // Two windows are admitted; the third one's page gets the refusal and reports it too.
    ASSERT_EQ(run.reports.size(), 3u);
    auto by_label = reports_by(run, "label");
    EXPECT_EQ(by_label.size(), 3u);
    // "korvi-game" is missing from window_labels, so its call is refused although whoami is an
    // allowed command. For the other two the host's answer must equal the label the page reported.
    for (const auto& [label, report] : by_label) {
        if (label == "korvi-game") {
            EXPECT_EQ(report["who"], json({{"error", "Command whoami not allowed by ACL"}}));
        } else {
            EXPECT_EQ(report["who"], json({{"ok", label}}));
        }
    }
}

// The order of events is fixed by two barriers. No page gets past `ready` until both have
// registered their listeners, and no page reports until `done` has reached it, so an event that
// arrives wrongly before `done` is recorded too.
TEST(IpcPages, EventsReachTheirListeners) {
    // Both windows listen; main emits to all and to the other window alone; a listener
    // removed before gets nothing; the host emits from a worker thread. "done" comes last.
    const std::string payload_text = "quote \" apostrophe ' </script> \u2028 \\ end";
    AppOptions options;
    options.reports_expected = 2;
    // Each page removes its `gone` listener before calling `ready`, so the later emit of that
    // event must leave no trace in `got`. The emit of 'a b' turns its rejection into a plain
    // string, which lets the script carry on to `done`.
    options.assets["/index.html"] = report_page(R"JS(
    const me = new URLSearchParams(location.search).get('me');
    out.me = me;
    out.got = [];
    const record = (e) => out.got.push([e.event, e.payload]);
    await api.listen('ping', record);
    await api.listen('solo', record);
    const stop = await api.listen('gone', record);
    out.stop_id = typeof stop.id;
    await stop();
    let finish;
    const done = new Promise((resolve) => { finish = resolve; });
    await api.listen('done', () => finish());
    await api.invoke('ready');
    if (me === 'main') {
      await api.invoke('plugin:event|emit', { event: 'ping', payload: { from: me } });
      await api.invoke('plugin:event|emit_to', { target: 'second', event: 'solo', payload: 7 });
      await api.invoke('plugin:event|emit', { event: 'gone', payload: 1 });
      out.bad_name = await api.invoke('plugin:event|emit', { event: 'a b', payload: 1 })
          .then(() => 'accepted', (e) => e);
      await api.invoke('plugin:event|emit', { event: 'done' });
    }
    await done;
    )JS");
    options.permissions->window_labels = {"main", "second"};
    options.permissions->commands = {"ready", "plugin:event|listen", "plugin:event|unlisten",
                                     "plugin:event|emit", "plugin:event|emit_to"};
    // Holds the unanswered `ready` calls. It is shared because the detached thread goes on using
    // it after the handler has returned.
    auto waiting = std::make_shared<std::vector<CallPtr>>();
    options.handler = [waiting, payload_text](CallPtr call) {
        if (call->command() != "ready") return false;
        waiting->push_back(call);
        // The second `ready` proves that both pages are listening. From then on the thread has the
        // vector to itself, as each page calls `ready` just once.
        if (waiting->size() == 2) {
            std::thread([waiting, payload_text] {
                auto& app = waiting->front()->app();
                // Emitted before the replies, which are what let main go on to its own emits. This
                // puts the host's ping ahead of main's in both pages.
                app.emit("ping", Json{{"from", "host"}, {"text", payload_text}});
                for (auto& ready : *waiting) ready->reply(nullptr);
                waiting->clear();
            }).detach();
        }
        return true;
    };
    auto run = run_app(options, windows_told_their_label({"main", "second"}, "me"));
    ASSERT_EQ(run.reports.size(), 2u);
    auto by_me = reports_by(run, "me");
    // The payload text has quotes, a closing script tag, a line separator and a backslash, so it
    // matches only if the event reaches the page script with its escaping intact.
    const json host_ping = json::array({"ping", {{"from", "host"}, {"text", payload_text}}});
    const json main_ping = json::array({"ping", {{"from", "main"}}});
    const json solo = json::array({"solo", 7});
    // Arrays compare in order. Main has no `solo` entry because emit_to named only the second
    // window, and neither page has a `gone` entry.
    EXPECT_EQ(by_me["main"]["got"], json::array({host_ping, main_ping})) << by_me["main"].dump();
    EXPECT_EQ(by_me["second"]["got"], json::array({host_ping, main_ping, solo}))
        << by_me["second"].dump();
    // The identifier of a listener reaches the page as a number, not as text.
    EXPECT_EQ(by_me["main"]["stop_id"], "number");
    // The space in 'a b' is what the rule rejects, and the error text comes back to the page as
    // the rejection value.
    EXPECT_EQ(by_me["main"]["bad_name"],
              "invalid event name: only letters, digits and - / : _ are allowed");
}

// Two routes are used. `raw` fetches the scheme directly, so malformed text leaves the page as
// written and the reply is the bare envelope with `ok` and `error`. `settle` goes through the page
// API and yields either `ok` with the value or `error` with the text.
TEST(IpcPages, HostileBodiesAreAnsweredWithAnErrorText) {
    const std::string ipc = "korvi-ipc://localhost/";
    AppOptions options;
    options.assets["/index.html"] = report_page(std::string(kSettleJs) + R"JS(
    const raw = async (path, init) => {
      try {
        const response = await fetch(')JS" + ipc +
                                                R"JS(' + path, init);
        return JSON.parse(await response.text());
      } catch (e) { return { thrown: String(e) }; }
    };
    const post = (body, type) => raw('echo', { method: 'POST', body,
        headers: { 'Content-Type': type || 'application/json' } });
    out.bad_json = await post('{"word": "x",');
    out.bad_atom = await post('{"word": "x", "other": tru}');
    out.array = await post('[1, 2]');
    out.get = await raw('echo', { method: 'GET' });
    out.bytes = await settle(api.invoke('echo', new Uint8Array([1, 2, 3])));
    out.wrong_type = await settle(api.invoke('echo', { word: 5 }));
    out.missing = await settle(api.invoke('echo', {}));
    out.not_object = await settle(api.invoke('echo', 'text'));
    const loop = {}; loop.self = loop;
    out.circular = await settle(api.invoke('echo', loop));
    out.odd_name = await settle(api.invoke('a/b?c#d %', {}));
    out.huge = await settle(api.invoke('echo', new Uint8Array(64 * 1024 * 1024 + 1)));
    out.after = await settle(api.invoke('echo', { word: 'still here' }));
    )JS");
    options.permissions->commands = {"echo"};
    options.handler = [](CallPtr call) {
        if (call->command() != "echo") return false;
        auto word = call->text("word");
        call->reply(word ? CommandResult(Answer(json(*word)))
                         : CommandResult(std::unexpected(word.error())));
        return true;
    };
    auto run = run_app(options, [](App& app) -> Status {
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0]);
    // For replies of the `raw` route. The default of true makes a reply without an `ok` member
    // fail, such as the `thrown` object left when the fetch itself breaks. Only the start of the
    // error is compared, as the rest is the detail of the parse error.
    auto failed_with = [&](const char* key, const std::string& prefix) {
        const json& reply = out[key];
        EXPECT_EQ(reply.value("ok", true), false) << key << ": " << reply.dump();
        EXPECT_TRUE(reply.value("error", std::string()).starts_with(prefix))
            << key << ": " << reply.dump();
    };
    failed_with("bad_json", "invalid args for command `echo`: ");
    // Here `word` is complete and valid and the fault comes after it, so reading must not stop at
    // the wanted key: the whole object has to be well formed.
    failed_with("bad_atom", "invalid args for command `echo`: ");
    // Valid JSON, yet refused because arguments are looked up by key and an array has none.
    failed_with("array", "invalid args for command `echo`: ");
    EXPECT_EQ(out["get"], json({{"ok", false}, {"error", "IPC calls must use POST"}}));
    // With a byte payload there is no object to search, so the error names the key the command
    // asked for. The wrong_type and missing cases name it too, each with a different reason.
    EXPECT_EQ(out["bytes"], json({{"error",
                                   "invalid args `word` for command `echo`: command echo "
                                   "expected a value for key word but the IPC call used a bytes "
                                   "payload"}}));
    EXPECT_EQ(out["wrong_type"],
              json({{"error",
                     "invalid args `word` for command `echo`: The JSON element does not have "
                     "the requested type."}}));
    EXPECT_EQ(out["missing"], json({{"error",
                                     "invalid args `word` for command `echo`: command echo "
                                     "missing required key word"}}));
    EXPECT_TRUE(out["not_object"]["error"].get<std::string>().starts_with(
        "invalid args for command `echo`: "))
        << out["not_object"].dump();
    // Only the presence of an error is checked, not its wording.
    EXPECT_TRUE(out["circular"].contains("error")) << out["circular"].dump();
    // The name holds a slash, a question mark, a hash, a space and a percent sign. It comes back
    // whole in the refusal, so none of them was taken as part of the address.
    EXPECT_EQ(out["odd_name"], json({{"error", "Command a/b?c#d % not allowed by ACL"}}));
    // The body is 64 MiB plus one byte, and the refusal reaches the page as an ordinary call
    // error. The small echo sent after it must still succeed, which shows that the page and the
    // scheme keep working.
    EXPECT_EQ(out["huge"], json({{"error", "request body too large"}}));
    EXPECT_EQ(out["after"], json({{"ok", "still here"}}));
}

TEST(IpcPages, ThePageApiIsPresentFirstAndCannotBeReplaced) {
    // The frame only posts the type of the global and makes no call, so the test needs no admitted
    // remote host.
    PageServer server({{"/frame", "<!doctype html><script>parent.postMessage(typeof " + kApi +
                                      ", '*');</script>"}});
    ASSERT_TRUE(server.valid());
    AppOptions options;
    // Both attempts sit in a try block because a refused assignment or delete throws in strict
    // code and is silent elsewhere. What counts is the identity check that follows.
    options.assets["/index.html"] = report_page(R"JS(
    out.at_start = window.__seenAtStart;
    out.frozen = Object.isFrozen(api);
    try { )JS" + kApi + R"JS( = { invoke: () => Promise.resolve('forged') }; } catch (e) {}
    try { delete )JS" + kApi + R"JS(; } catch (e) {}
    out.same = )JS" + kApi + R"JS( === api;
    let spied = 0;
    window.fetch = () => { spied++; return Promise.reject('spied'); };
    JSON.parse = () => ({ ok: true, value: 'forged' });
    out.answer = await api.invoke('plugin:app|name');
    out.spied = spied;
    const framed = new Promise((done) => addEventListener('message', (e) => done(e.data)));
    const f = document.createElement('iframe');
    f.src = ')JS" + server.origin() + R"JS(/frame';
    document.body.appendChild(f);
    out.in_frame = await framed;
    )JS");
    options.permissions->commands = {"plugin:app|name"};
    auto run = run_app(options, [](App& app) -> Status {
        WindowConfig config = asset_window("main");
        // The application's own scripts run after the page API and before the page.
        config.initialization_scripts.push_back("window.__seenAtStart = typeof " + kApi + ";");
        auto window = app.create_window(config);
        if (!window) return std::unexpected(window.error());
        return {};
    });
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0]);
    // Recorded by the initialization script, so the API was already there before any script of the
    // page.
    EXPECT_EQ(out["at_start"], "object");
    EXPECT_EQ(out["frozen"], true);
    EXPECT_EQ(out["same"], true);
    // The forged JSON.parse would have produced 'forged', and a call through the replaced fetch
    // would have been rejected and counted in `spied`.
    EXPECT_EQ(out["answer"], "Test-app");
    EXPECT_EQ(out["spied"], 0);
    // The API is put into frames from other origins too. Whether their calls are allowed is
    // decided apart from its presence.
    EXPECT_EQ(out["in_frame"], "object");
}

}  // namespace
}  // namespace korvi::fw::testing
