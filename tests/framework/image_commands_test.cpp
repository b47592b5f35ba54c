// The image and resources commands through the real IPC path: pages in real windows make,
// decode, read and close images; the host checks what only it can see (another window's ids,
// what is left once a window has closed, the app's own folders).
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "framework/image_commands.hpp"
#include "harness.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Used both for the application under test and for the folders the from_path test creates. If the
// two differed, the files meant to be inside the app's folders would lie outside them.
constexpr const char* kIdentifier = "io.korvi.test.framework";

// The four pixels both fixtures hold: red, half-transparent green, blue, transparent.
const json kPixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};

// Reads a whole file in binary mode. A file that cannot be opened gives an empty string and no
// error, so a caller that depends on the contents has to check for that.
std::string fixture(const char* name) {
    std::ifstream in(std::string(KORVI_SOURCE_DIR) + "/tests/framework/images/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes as a JavaScript array literal.
std::string js_bytes(const std::string& bytes) {
    // Starts as an explicit array because a default json value is null: empty input must give
    // `[]`, not `null`.
    json array = json::array();
    // The unsigned type matters: the first byte of a PNG, 0x89, has to come out as 137 and not as
    // -119, which is no byte value.
    for (unsigned char byte : bytes) array.push_back(byte);
    return array.dump();
}

// Puts `settle` in front of the body, so every page built here can record a refused call as a
// value instead of ending in an exception.
AppOptions image_options(std::string page_body) {
    AppOptions options;
    options.identifier = kIdentifier;
    options.assets["/index.html"] = report_page(std::string(kSettleJs) + page_body);
    // This assignment replaces the whole set. `run_app` adds "report" later, and a test with a
    // command of its own has to insert it after this call.
    options.permissions->commands = {"plugin:image|new",       "plugin:image|from_bytes",
                                     "plugin:image|from_path", "plugin:image|rgba",
                                     "plugin:image|size",      "plugin:resources|close"};
    return options;
}

// Uses EXPECT because the fatal ASSERT macros work only in functions returning void. With no
// report it returns an empty object, so the caller goes on to failed comparisons instead of
// reading past the end of the vector.
json only_report(const Run& run) {
    EXPECT_EQ(run.reports.size(), 1u);
    return run.reports.empty() ? json::object() : json::parse(run.reports[0]);
}

TEST(ImageCommands, MakeDecodeReadAndClose) {
    const std::string png = fixture("two-by-two.png");
    const std::string ico = fixture("two-by-two.ico");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(ico.empty());
    // The first half still carries the PNG signature, so the format is recognised and the failure
    // comes from decoding. That is why its error is expected to differ from the one for unknown
    // formats.
    std::string truncated = png.substr(0, png.size() / 2);
    // A GIF and a BMP: formats gdk-pixbuf reads, but not through these commands.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!"
        "\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
        "\x02\x02\x44\x01\x00;",
        43);
    // Just the two signature letters followed by 60 zero bytes: enough to look like a BMP, with no
    // picture behind it.
    const std::string bmp = std::string("BM") + std::string(60, '\0');
    // The fixtures become constants at the top of the script. `pixels` comes from the same
    // `kPixels` the results are compared with, so input and expectation cannot drift apart.
    std::string page = "const png = " + js_bytes(png) + ", ico = " + js_bytes(ico) +
                       ", truncated = " + js_bytes(truncated) + ", gif = " + js_bytes(gif) +
                       ", bmp = " + js_bytes(bmp) + ", pixels = " + kPixels.dump() + ";\n";
    // Calls expected to succeed are awaited without `settle`; if one is refused, `report_page`
    // catches it and stores `out.exception`. The id in `made` is reported too, because the host
    // needs it to build the expected error text.
    page += R"JS(
    const read = async (rid) => ({
      size: await settle(api.invoke('plugin:image|size', { rid })),
      rgba: await settle(api.invoke('plugin:image|rgba', { rid })) });
    const made = await api.invoke('plugin:image|new', { rgba: pixels, width: 2, height: 2 });
    out.made = await read(made);
    out.png = await read(await api.invoke('plugin:image|from_bytes', { bytes: png }));
    out.ico = await read(await api.invoke('plugin:image|from_bytes', { bytes: ico }));
    out.truncated = await settle(api.invoke('plugin:image|from_bytes', { bytes: truncated }));
    out.gif = await settle(api.invoke('plugin:image|from_bytes', { bytes: gif }));
    out.bmp = await settle(api.invoke('plugin:image|from_bytes', { bytes: bmp }));
    out.empty = await settle(api.invoke('plugin:image|from_bytes', { bytes: [] }));
    out.short = await settle(api.invoke('plugin:image|new', { rgba: pixels, width: 2, height: 3 }));
    out.long = await settle(api.invoke('plugin:image|new', { rgba: pixels, width: 1, height: 2 }));
    out.byte = await settle(api.invoke('plugin:image|new', { rgba: [0, 0, 0, 256], width: 1, height: 1 }));
    out.no_width = await settle(api.invoke('plugin:image|new', { rgba: [], height: 0 }));
    out.zero = await settle(api.invoke('plugin:image|new', { rgba: [], width: 0, height: 5 }));
    out.close = await settle(api.invoke('plugin:resources|close', { rid: made }));
    out.close_again = await settle(api.invoke('plugin:resources|close', { rid: made }));
    out.after_close = await settle(api.invoke('plugin:image|size', { rid: made }));
    out.made_rid = made;
    )JS";
    // The label has to be "main", the one label `TestPermissions` admits unless told otherwise.
    auto run = run_app(image_options(page), windows_told_their_label({"main"}, "label"));
    json out = only_report(run);
    // An exception ends the script early and leaves later entries unset, so the test stops here
    // and prints the report rather than failing on each missing value.
    ASSERT_FALSE(out.contains("exception")) << out.dump();
    const json size = {{"ok", {{"width", 2}, {"height", 2}}}};
    for (const char* name : {"made", "png", "ico"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(out[name]["size"], size);
        EXPECT_EQ(out[name]["rgba"], json({{"ok", kPixels}}));
    }
    // The decoder's own message for a broken PNG; the one reader-independent text otherwise.
    ASSERT_TRUE(out["truncated"].contains("error")) << out["truncated"];
    EXPECT_NE(out["truncated"]["error"], "Unrecognized image file format");
    EXPECT_FALSE(out["truncated"]["error"].get<std::string>().empty());
    for (const char* name : {"gif", "bmp", "empty"}) {
        EXPECT_EQ(out[name], json({{"error", "Unrecognized image file format"}})) << name;
    }
    // Four bytes per pixel: 2 x 3 x 4 = 24 against the 16 given. The next case has too many bytes,
    // since 1 x 2 x 4 = 8; the length must match exactly.
    EXPECT_EQ(out["short"], json({{"error", "rgba holds 16 bytes, but a 2 x 3 image needs 24"}}));
    EXPECT_EQ(out["long"], json({{"error", "rgba holds 16 bytes, but a 1 x 2 image needs 8"}}));
    // Four entries are the right length for a 1 x 1 image, so only the value 256 at index 3 is at
    // fault, and the message gives that index.
    EXPECT_EQ(out["byte"], json({{"error",
                                  "invalid args `rgba` for command `plugin:image|new`: "
                                  "`[3]`: a byte is a number from 0 to 255"}}));
    EXPECT_EQ(out["no_width"],
              json({{"error",
                     "invalid args `width` for command `plugin:image|new`: command "
                     "plugin:image|new missing required key width"}}));
    // A zero side is accepted when the length agrees: 0 x 5 x 4 = 0 bytes, and `rgba` is empty.
    EXPECT_TRUE(out["zero"].contains("ok"));
    // Closing twice and reading after closing must give this same text, built from the id the page
    // was really given.
    const std::string invalid =
        "resource id " + std::to_string(out["made_rid"].get<int>()) + " is invalid";
    EXPECT_EQ(out["close"], json({{"ok", nullptr}}));
    EXPECT_EQ(out["close_again"], json({{"error", invalid}}));
    EXPECT_EQ(out["after_close"], json({{"error", invalid}}));
}

// An image made for one window is unknown to another, for reading and for closing.
TEST(ImageCommands, AnotherWindowsIdIsUnknown) {
    std::string page = R"JS(
    const me = new URLSearchParams(location.search).get('label');
    const rid = Number(new URLSearchParams(location.search).get('rid'));
    out.me = me;
    out.size = await settle(api.invoke('plugin:image|size', { rid }));
    out.close = await settle(api.invoke('plugin:resources|close', { rid }));
    )JS";
    auto options = image_options(page);
    options.permissions->window_labels = {"owner", "other"};
    // Both windows run the page and each sends a report; with the default of one, the application
    // would be asked to exit after the first.
    options.reports_expected = 2;
    Rid rid = 0;
    auto run = run_app(options, [&rid](App& app) -> Status {
        auto& impl = dynamic_cast<AppImpl&>(app);
        // The host adds the image under the label "owner" before any window exists, so that its id
        // is known in time to be written into both page addresses.
        rid = impl.resources().add("owner",
                                   std::make_shared<ImageResource>(RgbaImage{1, 1, {1, 2, 3, 4}}));
        for (const char* label : {"owner", "other"}) {
            auto window = app.create_window(asset_window(
                label, "index.html?label=" + std::string(label) + "&rid=" + std::to_string(rid)));
            if (!window) return std::unexpected(window.error());
        }
        return {};
    });
    ASSERT_EQ(run.reports.size(), 2u);
    std::map<std::string, json> by_window;
    for (const auto& report : run.reports) {
        json out = json::parse(report);
        // The reports may arrive in either order, so each is filed under the label the page read
        // from its own address.
        by_window[out["me"]] = out;
    }
    const json invalid = {{"error", "resource id " + std::to_string(rid) + " is invalid"}};
    EXPECT_EQ(by_window["other"]["size"], invalid);
    EXPECT_EQ(by_window["other"]["close"], invalid);
    EXPECT_EQ(by_window["owner"]["size"], json({{"ok", {{"width", 1}, {"height", 1}}}}));
    EXPECT_EQ(by_window["owner"]["close"], json({{"ok", nullptr}}));
}

// A window's images go when it closes; the application's and other windows' stay.
TEST(ImageCommands, AWindowsResourcesGoWhenItCloses) {
    // The ids are sent as JSON text inside a string because the handler reads the argument with
    // `text` and parses it itself.
    std::string page = R"JS(
    const one = await api.invoke('plugin:image|new', { rgba: [1, 2, 3, 4], width: 1, height: 1 });
    const two = await api.invoke('plugin:image|from_bytes', { bytes: PNG });
    await api.invoke('closing', { rids: JSON.stringify([one, two]) });
    )JS";
    const std::string png = fixture("two-by-two.png");
    auto options = image_options(std::string("const PNG = ") + js_bytes(png) + ";\n" + page);
    options.permissions->commands.insert("closing");
    struct Seen {
        std::vector<Rid> rids;
        std::vector<bool> visible_before, visible_after;
        bool kept_app = false, kept_other = false;
    };
    // Shared because the window's event callback holds its own reference, and because the results
    // have to be readable after the application is gone.
    auto seen = std::make_shared<Seen>();
    AppImpl* impl = nullptr;
    Rid app_rid = 0;
    Rid other_rid = 0;
    options.handler = [&](CallPtr call) {
        if (call->command() != "closing") return false;
        for (auto& rid : json::parse(call->text("rids").value())) seen->rids.push_back(rid);
        // Records that both images are known while the window is open; without this, their absence
        // afterwards would prove nothing.
        for (Rid rid : seen->rids)
            seen->visible_before.push_back(impl->resources().visible(rid, "main"));
        call->reply(nullptr);
        auto window = call->calling_window().value();
        window->on_event([&, seen](const WindowEvent& event) {
            // The table is asked on Destroyed, while the application still exists. `run_app`
            // destroys it before returning, so `impl` must not be used after that call.
            if (event.kind != WindowEvent::Kind::Destroyed) return;
            for (Rid rid : seen->rids) {
                seen->visible_after.push_back(impl->resources().visible(rid, "main"));
            }
            // No window is called "anyone": an image owned by the application is visible under
            // whatever label asks. The next line asks for the other image under its own owner's
            // label.
            seen->kept_app = impl->resources().visible(app_rid, "anyone");
            seen->kept_other = impl->resources().visible(other_rid, "elsewhere");
        });
        (void)window->close();
        return true;
    };
    // The page can report once at most, so this count is never reached and `request_exit` is not
    // called from the report handler.
    options.reports_expected = 99;  // ends when its only window has closed
    auto run = run_app(options, [&](App& app) -> Status {
        impl = &dynamic_cast<AppImpl&>(app);
        // An empty image is enough, as only its visibility is asked for and never its pixels.
        auto image = [] { return std::make_shared<ImageResource>(RgbaImage{}); };
        app_rid = impl->resources().add(std::string(ResourceTable::kAppOwner), image());
        other_rid = impl->resources().add("elsewhere", image());
        auto window = app.create_window(asset_window("main"));
        if (!window) return std::unexpected(window.error());
        return {};
    });
    // `Run` starts with -1, so 0 shows that the main loop ran and ended normally.
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_EQ(seen->rids.size(), 2u);
    EXPECT_EQ(seen->visible_before, (std::vector<bool>{true, true}));
    EXPECT_EQ(seen->visible_after, (std::vector<bool>{false, false}));
    EXPECT_TRUE(seen->kept_app);
    EXPECT_TRUE(seen->kept_other);
}

// from_path reads only inside the app's own folders, judged after links are resolved.
TEST(ImageCommands, FromPathStaysInTheAppsFolders) {
    const fs::path data = fs::path(g_get_user_data_dir()) / kIdentifier;
    const fs::path cache = fs::path(g_get_user_cache_dir()) / kIdentifier;
    const fs::path outside = fs::path(g_get_user_data_dir()) / "elsewhere";
    for (const auto& folder : {data / "sub", cache, outside}) fs::create_directories(folder);
    const std::string png = fixture("two-by-two.png");
    // The file outside is a real, decodable PNG too, so a refusal there can only be due to its
    // place and not to its contents.
    for (const auto& file : {data / "icon.png", outside / "icon.png"}) {
        std::ofstream(file, std::ios::binary) << png;
    }
    // The folders can survive from an earlier run, and `create_symlink` throws if the name is
    // taken. `fs::remove` deletes the link itself, not its target, and accepts a missing name.
    fs::remove(data / "leaves.png");
    fs::remove(cache / "stays.png");
    fs::remove(data / "up");
    fs::create_symlink(outside / "icon.png", data / "leaves.png");
    // This link crosses from the cache folder to the data folder. Both belong to the app, so it
    // must be followed and accepted.
    fs::create_symlink(data / "icon.png", cache / "stays.png");
    fs::create_symlink(outside, data / "up");
    // In "dotdot_inside", `up` leads to `elsewhere`, whose parent is the user data folder, so the
    // path comes back to the app's `icon.png`. Cancelling `up/..` as mere text would instead look
    // for a folder named after the identifier within the app's own folder, and the file would not
    // be found.
    json cases = {
        {"inside", (data / "icon.png").string()},
        {"link_inside", (cache / "stays.png").string()},
        {"dotdot_inside", (data / "up" / ".." / kIdentifier / "icon.png").string()},
        {"outside", (outside / "icon.png").string()},
        {"link_leaves", (data / "leaves.png").string()},
        {"folder_link_leaves", (data / "up" / "icon.png").string()},
        {"dotdot_leaves", (data / ".." / "elsewhere" / "icon.png").string()},
        {"missing_inside", (data / "missing.png").string()},
        {"missing_outside", (outside / "missing.png").string()},
        {"a_folder", (data / "sub").string()},
        {"system", "/etc/passwd"},
        {"empty", ""},
    };
    // An image that was made is measured as well, so an accepted path must yield a decoded 2 x 2
    // picture; otherwise the error of from_path itself is kept.
    std::string page = "const cases = " + cases.dump() + ";\n" + R"JS(
    for (const [name, path] of Object.entries(cases)) {
      const made = await settle(api.invoke('plugin:image|from_path', { path }));
      out[name] = made.ok ? await settle(api.invoke('plugin:image|size', { rid: made.ok })) : made;
    }
    )JS";
    auto run = run_app(image_options(page), windows_told_their_label({"main"}, "label"));
    json out = only_report(run);
    const json two = {{"ok", {{"width", 2}, {"height", 2}}}};
    const json refused = {{"error", "path not allowed"}};
    for (const char* name : {"inside", "link_inside", "dotdot_inside"}) {
        EXPECT_EQ(out[name], two) << name;
    }
    // A missing file outside gets the same answer as an existing one, so a page cannot learn from
    // the error which files exist there.
    for (const char* name : {"outside", "link_leaves", "folder_link_leaves", "dotdot_leaves",
                             "missing_outside", "system", "empty"}) {
        EXPECT_EQ(out[name], refused) << name;
    }
    // Inside the app's folders the real reason is given: the system's error for a missing file,
    // and for a folder a text about its type.
    EXPECT_EQ(out["missing_inside"], json({{"error", "No such file or directory (os error 2)"}}));
    EXPECT_EQ(out["a_folder"], json({{"error", "not a regular file"}}));
}

}  // namespace
}  // namespace korvi::fw::testing
