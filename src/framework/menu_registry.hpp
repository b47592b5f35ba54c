#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/call_values.hpp"
#include "framework/json.hpp"
#include "framework/menu_tree.hpp"

namespace korvi::fw {

class AppImpl;
class GtkAppWindow;

// Where menus are shown: the app menu (the menu bar of every window without a window menu),
// each window's own menu, and the popups that are open; one MenuTree per window and place.
// Every change of a model is passed to all trees. Main thread.
class MenuRegistry {
  public:
    explicit MenuRegistry(AppImpl& app) : app_(app) {}
    ~MenuRegistry();

    // Answer the previous menu (null for none).
    std::shared_ptr<MenuModel> set_app_menu(std::shared_ptr<MenuModel> menu);
    std::shared_ptr<MenuModel> set_window_menu(const std::shared_ptr<GtkAppWindow>& window,
                                               std::shared_ptr<MenuModel> menu);

    // Shows `menu` as a context menu at `at` (the window's physical pixels), or at the pointer.
    Status popup(const std::shared_ptr<GtkAppWindow>& window, std::shared_ptr<MenuModel> menu,
                 std::optional<Point> at);

    void window_opened(const std::shared_ptr<GtkAppWindow>& window);
    void window_closed(const std::string& label);

    // `model` changed: its own state, and with `items` also what it holds.
    void changed(const MenuModel& model, bool items);

  private:
    struct WindowMenus {
        std::weak_ptr<GtkAppWindow> window;
        std::shared_ptr<MenuModel> own;  // the window menu
        std::unique_ptr<MenuTree> bar;
    };
    void show_bar(WindowMenus& menus);
    std::unique_ptr<MenuTree> make_tree(std::shared_ptr<MenuModel> menu,
                                        std::shared_ptr<GtkAppWindow> window,
                                        MenuTree::Shape shape);
    void activated(MenuModel& item, GtkAppWindow& window);
    void close_popup(MenuTree* tree);

    AppImpl& app_;
    std::shared_ptr<MenuModel> app_menu_;
    std::map<std::string, WindowMenus, std::less<>> windows_;
    std::vector<std::unique_ptr<MenuTree>> popups_;
};

}  // namespace korvi::fw
