// The menu commands through the real IPC path: the models' answers, and real GTK menus in real
// windows: menu bars (the web view gets shorter), the app menu and window menus, accelerators
// sent as key presses with xdotool, popups shown and dismissed, and menu-activated events.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "harness.hpp"
#include "menu_display.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// Returns the page's one report, parsed. The count is checked with EXPECT because gtest's ASSERT
// macros need a function that returns void. With no report the caller gets an empty object, so
// lookups that follow find null and fail as ordinary checks.
json only_report(const Run& run) {
    EXPECT_EQ(run.reports.size(), 1u);
    return run.reports.empty() ? json::object() : json::parse(run.reports[0]);
}

// One script makes all the calls and stores each answer under a name in `out`; the checks below
// run after the app has ended. The steps share their menus, so moving one changes later answers:
// `a`, `b`, `c` and `sub` are made once and then pushed from menu to menu.
TEST(MenuCommands, ModelsAnswerAsMade) {
    // In the script `call` keeps the outcome, as an object with `ok` or `error`, while `must`
    // throws when the command is refused. Use `call` for an answer that is to be compared, and
    // `must` for a step that the following ones depend on.
    auto run = run_app(menu_options(R"JS(
    const [icon] = [await api.invoke('plugin:image|new', { rgba: [9, 9, 9, 255], width: 1, height: 1 })];
    const [menu, menuId] = await must('new', { kind: 'Menu', options: { id: 'top', items: [
        { kind: 'Submenu', id: 'file', text: 'File', items: [
            { kind: 'MenuItem', id: 'open', text: 'Open', accelerator: '<Control>o' },
            { kind: 'Check', id: 'wrap', text: 'Wrap', checked: true },
            { kind: 'Icon', id: 'pic', text: 'Picture', icon },
            { kind: 'Predefined', item: 'Separator' },
            { kind: 'Predefined', item: 'Quit' }]}]}});
    out.menu_id = menuId;
    out.top = await call('items', { rid: menu, kind: 'Menu' });
    const file = out.top.ok[0][0];
    out.file = (await call('items', { rid: file, kind: 'Submenu' })).ok.map((t) => [t[1], t[2]]);
    out.get_deep = (await call('get', { rid: menu, kind: 'Menu', id: 'wrap' })).ok.slice(1);
    out.get_none = await call('get', { rid: menu, kind: 'Menu', id: 'nothing' });
    const wrap = (await call('get', { rid: menu, kind: 'Menu', id: 'wrap' })).ok[0];
    const quit = (await call('get', { rid: menu, kind: 'Menu', id: out.file[4][0] })).ok[0];
    out.quit_text = await call('text', { rid: quit, kind: 'Predefined' });
    out.checked = await call('is_checked', { rid: wrap, kind: 'Check' });
    await must('set_checked', { rid: wrap, kind: 'Check', checked: false });
    out.unchecked = await call('is_checked', { rid: wrap, kind: 'Check' });
    out.enabled = await call('is_enabled', { rid: wrap, kind: 'Check' });
    await must('set_enabled', { rid: wrap, kind: 'Check', enabled: false });
    out.disabled = await call('is_enabled', { rid: wrap, kind: 'Check' });
    await must('set_text', { rid: wrap, kind: 'Check', text: 'Wrap lines' });
    out.text = await call('text', { rid: wrap, kind: 'Check' });
    out.wrong_kind = await call('text', { rid: wrap, kind: 'MenuItem' });
    out.no_check = await call('is_checked', { rid: file, kind: 'Submenu' });

    // Moving items: in at most one menu, never inside itself, positions in range.
    const [a] = await must('new', { kind: 'MenuItem', options: { id: 'a' } });
    const [b] = await must('new', { kind: 'MenuItem', options: { id: 'b' } });
    const [c] = await must('new', { kind: 'MenuItem', options: { id: 'c' } });
    const [sub] = await must('new', { kind: 'Submenu', options: { id: 'sub' } });
    await must('append', { rid: sub, kind: 'Submenu', items: [[b, 'MenuItem']] });
    await must('prepend', { rid: sub, kind: 'Submenu', items: [[a, 'MenuItem']] });
    await must('insert', { rid: sub, kind: 'Submenu', items: [[c, 'MenuItem']], position: 1 });
    const ids = async () => (await call('items', { rid: sub, kind: 'Submenu' })).ok.map((t) => t[1]);
    out.order = await ids();
    out.twice = await call('append', { rid: menu, kind: 'Menu', items: [[a, 'MenuItem']] });
    out.into_itself = await call('append', { rid: sub, kind: 'Submenu', items: [[sub, 'Submenu']] });
    out.menu_as_item = await call('append', { rid: sub, kind: 'Submenu', items: [[menu, 'Menu']] });
    out.past_end = await call('insert', { rid: sub, kind: 'Submenu', items: [], position: 4 });
    out.item_holds_none = await call('append', { rid: a, kind: 'MenuItem', items: [] });
    out.removed_at = (await call('remove_at', { rid: sub, kind: 'Submenu', position: 1 })).ok.slice(1);
    out.remove_at_end = await call('remove_at', { rid: sub, kind: 'Submenu', position: 5 });
    out.remove_absent = await call('remove', { rid: sub, kind: 'Submenu', item: [c, 'MenuItem'] });
    await must('remove', { rid: sub, kind: 'Submenu', item: [a, 'MenuItem'] });
    out.after_remove = await ids();
    // A removed item may go elsewhere; a menu that lies inside the item may not take it.
    await must('append', { rid: menu, kind: 'Menu', items: [[sub, 'Submenu'], [a, 'MenuItem']] });
    const [inner] = await must('new', { kind: 'Submenu', options: { items: [[c, 'MenuItem']] } });
    await must('append', { rid: sub, kind: 'Submenu', items: [[inner, 'Submenu']] });
    out.cycle = await call('append', { rid: inner, kind: 'Submenu', items: [[sub, 'Submenu']] });
    out.in_new_twice = await call('new', { kind: 'Menu', options: { items: [[c, 'MenuItem']] } });

    // Bad options fail whole: nothing is made.
    out.bad = {
      kind: await call('new', { kind: 'Window' }),
      predefined: await call('new', { kind: 'Predefined', options: { item: 'Print' } }),
      accelerator: await call('new', { kind: 'MenuItem', options: { accelerator: '<Control>' } }),
      icon: await call('new', { kind: 'Icon', options: { icon: 999 } }),
      nested: await call('new', { kind: 'Menu', options: { items: [{ kind: 'MenuItem' }, { kind: 'Menu' }] } }),
      set_accelerator: await call('set_accelerator', { rid: a, kind: 'MenuItem', accelerator: 'Ctrl+S' }),
      unknown_rid: await call('text', { rid: 12345, kind: 'MenuItem' }),
    };
    out.accelerator_set = await call('set_accelerator', { rid: a, kind: 'MenuItem', accelerator: '<Control><Shift>s' });
    out.accelerator_removed = await call('set_accelerator', { rid: a, kind: 'MenuItem', accelerator: null });
    out.icon_removed = await call('set_icon', { rid: (await call('get', { rid: menu, kind: 'Menu', id: 'pic' })).ok[0], kind: 'Icon', icon: null });
    const [def] = await must('create_default');
    out.default = [];
    for (const [rid, id, kind] of (await must('items', { rid: def, kind: 'Menu' }))) {
      const entries = await must('items', { rid, kind });
      out.default.push([(await must('text', { rid, kind })),
                        await Promise.all(entries.map(([r, , k]) => must('text', { rid: r, kind: k })))]);
    }
    // An item whose menu is gone (closed, shown nowhere) is in no menu any more.
    const [lone] = await must('new', { kind: 'MenuItem', options: { id: 'lone' } });
    const [holder] = await must('new', { kind: 'Submenu', options: { items: [[lone, 'MenuItem']] } });
    await api.invoke('plugin:resources|close', { rid: holder });
    out.after_menu_closed = await call('append', { rid: sub, kind: 'Submenu', items: [[lone, 'MenuItem']] });
    out.nsapp = [await call('set_as_windows_menu_for_nsapp', {}), await call('set_as_help_menu_for_nsapp', {})];
    )JS"),
                       windows_told_their_label({"main"}, "label"));
    json out = only_report(run);
    // Stops here and prints the whole report if the script threw, since the answers after that
    // point would be absent and each would add a misleading failure.
    ASSERT_FALSE(out.contains("exception")) << out.dump();
    EXPECT_EQ(out["menu_id"], "top");
    EXPECT_EQ(out["top"]["ok"].size(), 1u);
    // An item is listed as rid, id, kind, so index 1 is the id.
    EXPECT_EQ(out["top"]["ok"][0][1], "file");
    // The script cuts each entry down to id and kind, because the rid is a number given out at run
    // time.
    EXPECT_EQ(out["file"][0], json({"open", "MenuItem"}));
    EXPECT_EQ(out["file"][1], json({"wrap", "Check"}));
    EXPECT_EQ(out["file"][2], json({"pic", "Icon"}));
    // The separator was made without an id, so its kind alone is compared. Quit has no given id
    // either: the script reads the one at index 4 of this list and looks the item up by it.
    EXPECT_EQ(out["file"][3][1], "Predefined");
    // `wrap` is an item of File, not of the top menu, so this shows that `get` searches through
    // submenus.
    EXPECT_EQ(out["get_deep"], json({"wrap", "Check"}));
    // An unknown id is not an error: the call succeeds with null.
    EXPECT_EQ(out["get_none"], json({{"ok", nullptr}}));
    // Quit was made without a text, so the label comes with the predefined item.
    EXPECT_EQ(out["quit_text"], json({{"ok", "Quit"}}));
    EXPECT_EQ(out["checked"], json({{"ok", true}}));
    EXPECT_EQ(out["unchecked"], json({{"ok", false}}));
    EXPECT_EQ(out["enabled"], json({{"ok", true}}));
    EXPECT_EQ(out["disabled"], json({{"ok", false}}));
    EXPECT_EQ(out["text"], json({{"ok", "Wrap lines"}}));
    // Builds the refusal expected for a rid. The rid goes through dump(), so 999 appears in the
    // message as plain digits.
    const auto invalid = [](const json& rid) {
        return json({{"error", "resource id " + rid.dump() + " is invalid"}});
    };
    // A live rid asked for under the wrong kind is refused with the same ending as an unknown rid.
    // The rid of `wrap` varies, so the start of the message is left out.
    EXPECT_TRUE(out["wrong_kind"]["error"].get<std::string>().ends_with(" is invalid"));
    EXPECT_EQ(out["no_check"], json({{"error", "a Submenu has no checked state"}}));
    // Append gives b, prepend makes it a, b, and the insert at position 1 puts c between them: a,
    // c, b.
    EXPECT_EQ(out["order"], json({"a", "c", "b"}));
    // `a` already sits in `sub`, and an item has to be removed from one menu before another takes
    // it.
    EXPECT_EQ(out["twice"], json({{"error", "menu item a is already in a menu"}}));
    // `sub` is in no menu yet at this step, so the refusal is the one about itself and not
    // "already in a menu".
    EXPECT_EQ(out["into_itself"], json({{"error", "menu item sub cannot be put inside itself"}}));
    EXPECT_EQ(out["menu_as_item"], json({{"error", "a Menu cannot be an item of another menu"}}));
    // `sub` holds three items here, so 4 lies beyond its end. The position is refused even though
    // the list of items to insert is empty.
    EXPECT_EQ(out["past_end"], json({{"error", "position 4 is out of range"}}));
    // The list is empty here too: the kind is refused before there is anything to add.
    EXPECT_EQ(out["item_holds_none"], json({{"error", "a MenuItem holds no items"}}));
    // Position 1 of a, c, b is c, which leaves a, b. The script drops the rid from the front of
    // the answer.
    EXPECT_EQ(out["removed_at"], json({"c", "MenuItem"}));
    // Two items are left, so position 5 has none. Unlike `insert`, `remove_at` answers null for a
    // position past the end.
    EXPECT_EQ(out["remove_at_end"], json({{"ok", nullptr}}));
    // c left `sub` with the `remove_at` before. Naming an item that is not there is an error, in
    // contrast to a position that is not there.
    EXPECT_EQ(out["remove_absent"], json({{"error", "menu item c is not in this menu"}}));
    EXPECT_EQ(out["after_remove"], json({"b"}));
    // By now `sub` is in the top menu, so this refusal is given, although `inner` also lies inside
    // `sub`. Taking `sub` out of the top menu first would change which message is due.
    EXPECT_EQ(out["cycle"], json({{"error", "menu item sub is already in a menu"}}));
    // c is in `inner`. Items handed over while a menu is being made, as rid and kind, fall under
    // the same rule as appended ones.
    EXPECT_EQ(out["in_new_twice"], json({{"error", "menu item c is already in a menu"}}));
    const json& bad = out["bad"];
    EXPECT_EQ(bad["kind"], json({{"error", "unknown menu kind Window"}}));
    EXPECT_EQ(bad["predefined"], json({{"error", "unknown predefined item Print"}}));
    // A modifier without a key is not an accelerator.
    EXPECT_EQ(bad["accelerator"], json({{"error", "invalid accelerator: <Control>"}}));
    EXPECT_EQ(bad["icon"], invalid(999));
    // The first nested item is good and the second is not; the answer is one error for the whole
    // call, not a menu with the good item in it.
    EXPECT_EQ(bad["nested"], json({{"error", "a Menu cannot be an item of another menu"}}));
    // The name has to be in GTK's form, with modifiers in angle brackets, as in the
    // `<Control><Shift>s` accepted just below.
    EXPECT_EQ(bad["set_accelerator"], json({{"error", "invalid accelerator: Ctrl+S"}}));
    EXPECT_EQ(bad["unknown_rid"], invalid(12345));
    EXPECT_EQ(out["accelerator_set"], json({{"ok", nullptr}}));
    // Null takes the accelerator away, and for `set_icon` below it takes the icon away.
    EXPECT_EQ(out["accelerator_removed"], json({{"ok", nullptr}}));
    EXPECT_EQ(out["icon_removed"], json({{"ok", nullptr}}));
    // The empty strings are separators. The value is parsed from text because, as a braced list,
    // nlohmann would read these pairs of a name and a list as the members of an object.
    EXPECT_EQ(out["default"], json::parse(R"([["File", ["Close Window", "", "Quit"]],
                              ["Edit", ["Undo", "Redo", "", "Cut", "Copy", "Paste", "Select All"]],
                              ["View", ["Toggle Full Screen"]],
                              ["Window", ["Minimize", "Maximize"]],
                              ["Help", ["About"]]])"));
    // `lone` was in `holder`, which was closed without being shown. Were it still counted as held,
    // this append would be refused as `twice` was.
    EXPECT_EQ(out["after_menu_closed"], json({{"ok", nullptr}}));
    // Both calls are accepted without a menu and answer null. In braces, each inner pair becomes
    // an object, and the outer list stays an array because its elements are objects and not pairs.
    EXPECT_EQ(out["nsapp"], json({{{"ok", nullptr}}, {{"ok", nullptr}}}));
}

// Both windows load the same page, but `main` alone drives the test. The steps build on each
// other: the app menu fills both bars, a window menu covers it in `main`, its removal uncovers it,
// and the popups then reuse the app menu's submenu. Activation events gather in one list, so
// `activation(2)` means the second event of the whole run.
TEST(MenuCommands, RealMenusInRealWindows) {
    // Menus, windows and key presses take effect some time after the call that caused them, so the
    // script polls with `until`: up to 200 tries, 50 ms apart, about ten seconds before it gives
    // up and reports false.
    auto options = menu_options(R"JS(
    const me = new URLSearchParams(location.search).get('label');
    if (me !== 'main') return;  // the second window only shows the app menu
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const until = async (test) => {
      for (let i = 0; i < 200; ++i) { if (await test()) return true; await sleep(50); }
      return false;
    };
    const bar = (label) => api.invoke('bar', label ? { label } : {});
    const mapped = () => api.invoke('popup_mapped');
    const press = (keys, focus) => api.invoke('press', focus ? { keys, focus } : { keys });
    const activated = [];
    await api.listen('menu-activated', (e) => activated.push(e.payload));
    const activation = async (count) => (await until(() => activated.length >= count)) ? activated[count - 1] : 'none';

    const full = innerHeight;
    const [appMenu] = await must('new', { kind: 'Menu', options: { id: 'app-menu', items: [
        { kind: 'Submenu', id: 'app', text: 'App', items: [
            { kind: 'MenuItem', id: 'app-item', text: 'App item', accelerator: '<Control><Shift>k' },
            { kind: 'MenuItem', id: 'off-item', text: 'Off', accelerator: '<Control><Shift>l', enabled: false }]}]}});
    out.first_app = await call('set_as_app_menu', { rid: appMenu });
    out.shorter = await until(() => innerHeight < full);
    out.bar_app = [await bar(), await bar('second')];
    const app = (await must('get', { rid: appMenu, kind: 'Menu', id: 'app' }))[0];
    await must('set_text', { rid: app, kind: 'Submenu', text: 'Application' });
    out.bar_renamed = [await bar(), await bar('second')];

    await press('ctrl+shift+l', 'menus-main');  // disabled: no event
    await press('ctrl+shift+k', 'menus-main');
    out.by_key = await activation(1);

    const [own] = await must('new', { kind: 'Menu', options: { id: 'own-menu', items: [
        { kind: 'Submenu', text: 'Own', items: [
            { kind: 'Check', id: 'own-check', text: 'Check', accelerator: '<Control><Shift>j' }]}]}});
    out.first_window = await call('set_as_window_menu', { rid: own });
    out.bar_own = [await bar(), await bar('second')];
    await press('ctrl+shift+k', 'menus-main');  // the app menu's item: not shown here now
    await press('ctrl+shift+j', 'menus-main');
    out.by_own_key = await activation(2);
    const check = (await must('get', { rid: own, kind: 'Menu', id: 'own-check' }))[0];
    out.checked_by_key = await must('is_checked', { rid: check, kind: 'Check' });
    out.window_removed = (await call('set_as_window_menu', {})).ok[1];
    out.bar_back = await bar();

    // A popup at a point, dismissed with Escape; one at the pointer, used from the keyboard.
    out.popup_at = await call('popup', { rid: app, kind: 'Submenu', at: { x: 40, y: 60 } });
    out.popup_shown = await until(() => mapped());
    await press('Escape');
    out.popup_dismissed = await until(async () => !(await mapped()));
    out.popup_pointer = await call('popup', { rid: app, kind: 'Submenu' });
    out.pointer_shown = await until(() => mapped());
    await press('Down');
    await press('Return');
    out.by_popup = await activation(3);
    out.pointer_dismissed = await until(async () => !(await mapped()));
    out.popup_elsewhere = await call('popup', { rid: app, kind: 'Submenu', label: 'nowhere' });

    out.app_removed = (await call('set_as_app_menu', {})).ok[1];
    out.bar_none = [await bar(), await bar('second')];
    out.full_again = await until(() => innerHeight === full);
    out.events = activated.length;
    )JS");
    // These are the handler's own commands. `menu_options` permits the menu area and a few plugin
    // commands, but none of these, so the page could not call them otherwise.
    options.permissions->commands.insert({"bar", "popup_mapped", "press"});
    options.permissions->window_labels = {"main", "second"};
    options.handler = display_commands;
    auto run = run_app(options, [](App& app) -> std::expected<void, std::string> {
        for (const char* label : {"main", "second"}) {
            // The label travels in the query, where the script reads it to tell which window it is
            // in.
            auto config = asset_window(label, "index.html?label=" + std::string(label));
            config.title = std::string("menus-") + label;
            // xdotool finds a window by its exact title, so this has to match the `menus-main`
            // that the script passes as focus.
            auto window = app.create_window(config);
            if (!window) return std::unexpected(window.error());
        }
        return {};
    });
    // The second page returns at its label check and sends no report, so one report is right for
    // two windows.
    json out = only_report(run);
    ASSERT_FALSE(out.contains("exception")) << out.dump();
    // Null because no app menu was set before; the removal at the end answers with the id of the
    // menu it took away.
    EXPECT_EQ(out["first_app"], json({{"ok", nullptr}}));
    // The menu bar takes its height from the web view, which the page sees as a smaller
    // innerHeight.
    EXPECT_EQ(out["shorter"], true);
    EXPECT_EQ(out["bar_app"], json({{"App"}, {"App"}}));
    // The text was changed while the menu was on show, so the bars in both windows have to follow
    // the model.
    EXPECT_EQ(out["bar_renamed"], json({{"Application"}, {"Application"}}));
    // The disabled item's key was pressed first. An event from it would have come first and
    // `off-item` would stand here.
    EXPECT_EQ(out["by_key"], json({{"id", "app-item"}}));
    EXPECT_EQ(out["first_window"], json({{"ok", nullptr}}));
    // The window menu replaces the app menu in `main` alone; the second window goes on showing the
    // app menu.
    EXPECT_EQ(out["bar_own"], json({{"Own"}, {"Application"}}));
    // The app item's key was pressed just before this one. Its menu is covered in `main`, so it
    // must send nothing, or the second event would be `app-item`.
    EXPECT_EQ(out["by_own_key"], json({{"id", "own-check"}}));
    // The item was made without a `checked` option, and the one key press both sent the event and
    // checked it.
    EXPECT_EQ(out["checked_by_key"], true);
    EXPECT_EQ(out["window_removed"], "own-menu");
    // With its own menu gone, the window falls back to the app menu, still under the new name.
    EXPECT_EQ(out["bar_back"], json({"Application"}));
    EXPECT_EQ(out["popup_at"], json({{"ok", nullptr}}));
    EXPECT_EQ(out["popup_shown"], true);
    EXPECT_EQ(out["popup_dismissed"], true);
    EXPECT_EQ(out["popup_pointer"], json({{"ok", nullptr}}));
    EXPECT_EQ(out["pointer_shown"], true);
    // Down moves to the first entry, App item, and Return activates it, so a popup reports the
    // same id as the accelerator did.
    EXPECT_EQ(out["by_popup"], json({{"id", "app-item"}}));
    EXPECT_EQ(out["pointer_dismissed"], true);
    EXPECT_EQ(out["popup_elsewhere"], json({{"error", "window nowhere no longer exists"}}));
    EXPECT_EQ(out["app_removed"], "app-menu");
    // Null means that no menu bar is visible; a bar without items would give an empty array.
    EXPECT_EQ(out["bar_none"], json({nullptr, nullptr}));
    EXPECT_EQ(out["full_again"], true);
    // One event each from the app item's key, the check's key and the popup. A late event from the
    // disabled item, the covered menu or the popup closed with Escape would raise the count.
    EXPECT_EQ(out["events"], 3);
}

}  // namespace
}  // namespace korvi::fw::testing
