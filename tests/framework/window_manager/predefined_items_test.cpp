// Predefined menu items do their own jobs when their accelerators are pressed on the keyboard:
// the web view's editing commands, maximise and full screen (which need the window manager),
// the About dialog, closing the window and quitting.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "harness.hpp"
#include "menu_display.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// The window's state flags as GDK has them.
json window_state(GtkAppWindow& window) {
    // A widget has no GdkWindow until it is realized; no flags are set in that case, so both
    // answers are false.
    GdkWindow* surface = gtk_widget_get_window(window.widget());
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState{};
    return {{"maximized", (state & GDK_WINDOW_STATE_MAXIMIZED) != 0},
            {"fullscreen", (state & GDK_WINDOW_STATE_FULLSCREEN) != 0}};
}

// The About dialog on screen as {name, version, transient}, closing it; null when none is.
json take_about_dialog(GtkAppWindow& parent) {
    // Stays null while no dialog is up, which tells the page to ask again.
    json found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* at = toplevels; at != nullptr; at = at->next) {
        // A dialog that exists but is hidden does not count as on screen.
        if (!GTK_IS_ABOUT_DIALOG(at->data) || !gtk_widget_get_visible(GTK_WIDGET(at->data))) {
            continue;
        }
        auto* dialog = GTK_ABOUT_DIALOG(at->data);
        // Name and version are copied into the JSON here, before the dialog that owns the strings
        // is destroyed.
        found = {{"name", gtk_about_dialog_get_program_name(dialog)},
                 {"version", gtk_about_dialog_get_version(dialog)},
                 {"transient",
                  gtk_window_get_transient_for(GTK_WINDOW(dialog)) == GTK_WINDOW(parent.widget())}};
        // The list is a separate copy of the toplevels, so the walk can go on after one of them is
        // destroyed.
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }
    // Frees the list's nodes; the windows in it belong to GTK.
    g_list_free(toplevels);
    return found;
}

// Answers the commands these tests add and hands the rest, such as `press`, to `display_commands`.
// True means the call has been taken, even if its reply is still to come.
bool host_commands(CallPtr call) {
    const std::string& name = call->command();
    if (name == "window_state" || name == "about") {
        // The shared pointer keeps the window alive while its widget is being read.
        auto window = std::dynamic_pointer_cast<GtkAppWindow>(call->calling_window().value());
        // Asking for `about` also closes the dialog, so a second request finds nothing and gets
        // null.
        call->reply(Answer(name == "about" ? take_about_dialog(*window) : window_state(*window)));
        return true;
    }
    if (name == "clipboard") {
        // Asked without waiting on the main loop: the answer comes when GTK has the text.
        auto* held = new CallPtr(std::move(call));
        // The callback is a plain C function pointer and cannot capture, so the call travels as a
        // heap-allocated pointer in the user data.
        gtk_clipboard_request_text(
            gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
            [](GtkClipboard*, const char* text, gpointer data) {
                // Takes ownership back, so the held pointer is freed once the reply is sent. The
                // text is null when the clipboard has none.
                std::unique_ptr<CallPtr> call(static_cast<CallPtr*>(data));
                (*call)->reply(Answer(text ? json(text) : json(nullptr)));
            },
            held);
        // The call counts as handled here, though the callback may reply later.
        return true;
    }
    if (name == "window_open") {
        call->reply(Answer(json(call->app().get_window(call->text("label").value()) != nullptr)));
        return true;
    }
    return display_commands(std::move(call));
}

// Both windows run this script and branch on their label. `closer` gives itself a menu and closes
// through it, while `main` waits for that before it touches the keyboard. From then on each step
// leaves what the next needs: the selection is copied, and the copy is pasted into the second text
// area.
TEST(PredefinedItems, DoTheirJobsFromTheKeyboard) {
    auto options = menu_options(R"JS(
    const me = new URLSearchParams(location.search).get('label');
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const until = async (test) => {
      for (let i = 0; i < 200; ++i) { if (await test()) return true; await sleep(50); }
      return false;
    };
    const press = (keys) => api.invoke('press', { keys, focus: 'menus-' + me });
    const item = (name, accelerator) => ({ kind: 'Predefined', item: name, accelerator });
    if (me === 'closer') {
      const [menu] = await must('new', { kind: 'Menu', options: { items: [
          { kind: 'Submenu', text: 'File', items: [item('CloseWindow', '<Control><Shift>w')] }]}});
      await must('set_as_window_menu', { rid: menu });
      await press('ctrl+shift+w');
      return;  // the window is gone: nothing more runs here
    }
    // The other window first, so the two never press keys at the same time.
    out.closer_closed = await until(async () => !(await api.invoke('window_open', { label: 'closer' })));
    const [menu] = await must('new', { kind: 'Menu', options: { items: [
        { kind: 'Submenu', text: 'Edit', items: [
            item('SelectAll', '<Control><Shift>a'), item('Copy', '<Control><Shift>c'),
            item('Paste', '<Control><Shift>v')] },
        { kind: 'Submenu', text: 'Window', items: [
            item('Maximize', '<Control><Shift>m'), item('Fullscreen', '<Control><Shift>f'),
            item('About', '<Control><Shift>b')] }]}});
    await must('set_as_window_menu', { rid: menu });

    document.body.insertAdjacentHTML('beforeend', '<textarea id="a">copied text</textarea><textarea id="b"></textarea>');
    const [a, b] = [document.getElementById('a'), document.getElementById('b')];
    a.focus();
    await press('ctrl+shift+a');
    out.selected = await until(() => a.selectionStart === 0 && a.selectionEnd === a.value.length);
    await press('ctrl+shift+c');
    out.copied = await until(async () => (await api.invoke('clipboard')) === 'copied text');
    b.focus();
    await press('ctrl+shift+v');
    out.pasted = (await until(() => b.value === 'copied text')) ? b.value : b.value || 'nothing';

    const state = () => api.invoke('window_state');
    await press('ctrl+shift+m');
    out.maximized = await until(async () => (await state()).maximized);
    await press('ctrl+shift+m');
    out.restored = await until(async () => !(await state()).maximized);
    await press('ctrl+shift+f');
    out.fullscreen = await until(async () => (await state()).fullscreen);
    await press('ctrl+shift+f');
    out.windowed = await until(async () => !(await state()).fullscreen);

    await press('ctrl+shift+b');
    let about = null;
    await until(async () => (about = await api.invoke('about')) !== null);
    out.about = about;
    )JS");
    options.permissions->commands.insert(
        {"bar", "popup_mapped", "press", "window_state", "about", "window_open", "clipboard"});
    options.permissions->window_labels = {"main", "closer"};
    options.handler = host_commands;
    auto run = run_app(options, [](App& app) -> std::expected<void, std::string> {
        for (const char* label : {"main", "closer"}) {
            auto config = asset_window(label, "index.html?label=" + std::string(label));
            // The script focuses `menus-` plus its own label, so each page sends its keys to its
            // own window.
            config.title = std::string("menus-") + label;
            auto window = app.create_window(config);
            if (!window) return std::unexpected(window.error());
        }
        return {};
    });
    EXPECT_EQ(run.exit_code, 0);
    // Closing `closer` must not end the application, since `main` still has its steps to do and
    // its report to send.
    ASSERT_EQ(run.reports.size(), 1u);
    json out = json::parse(run.reports[0]);
    ASSERT_FALSE(out.contains("exception")) << out.dump();
    // Seen in the page as a selection from 0 to 11, the length of "copied text".
    EXPECT_EQ(out["selected"], true);
    // Read from GTK's clipboard and not from the page, so the text really left the web view.
    EXPECT_EQ(out["copied"], true);
    // If the paste fails, the report holds whatever the text area had, or "nothing" when it was
    // empty.
    EXPECT_EQ(out["pasted"], "copied text");
    // The same key is pressed twice for each state, first to enter it and then to leave it. The
    // second press waits until GDK reports the first change, or the two could run together.
    EXPECT_EQ(out["maximized"], true);
    EXPECT_EQ(out["restored"], true);
    EXPECT_EQ(out["fullscreen"], true);
    EXPECT_EQ(out["windowed"], true);
    // `transient` is true when the dialog belongs to the very window whose menu opened it.
    EXPECT_EQ(out["about"],
              json({{"name", "Test-app"}, {"version", "3.4.5"}, {"transient", true}}));
    EXPECT_EQ(out["closer_closed"], true);
}

// Quit ends the application: the run is over without the page's report.
TEST(PredefinedItems, QuitEndsTheApplication) {
    // The script ends on a promise that never resolves, so it cannot finish and report by itself.
    auto options = menu_options(R"JS(
    const [menu] = await must('new', { kind: 'Menu', options: { items: [
        { kind: 'Submenu', text: 'File', items: [
            { kind: 'Predefined', item: 'Quit', accelerator: '<Control><Shift>q' }] }]}});
    await must('set_as_window_menu', { rid: menu });
    await api.invoke('press', { keys: 'ctrl+shift+q', focus: 'menus-main' });
    await new Promise(() => {});  // only Quit ends this
    )JS");
    options.permissions->commands.insert("press");
    options.handler = host_commands;
    auto run = run_app(options, [](App& app) -> std::expected<void, std::string> {
        // There is one window and the script reads no label, so the address needs no query. The
        // title is still required, as `press` looks for it.
        auto config = asset_window("main");
        config.title = "menus-main";
        auto window = app.create_window(config);
        if (!window) return std::unexpected(window.error());
        return {};
    });
    // Quitting from the menu is a normal end, not a failure.
    EXPECT_EQ(run.exit_code, 0);
    // gtest evaluates the streamed part only when the check fails, so the first report is read
    // only if there is one.
    EXPECT_TRUE(run.reports.empty()) << run.reports[0];
}

}  // namespace
}  // namespace korvi::fw::testing
