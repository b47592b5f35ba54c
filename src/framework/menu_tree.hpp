#pragma once
#include <functional>
#include <map>
#include <memory>

#include "framework/menu_model.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAccelGroup GtkAccelGroup;

namespace korvi::fw {

class GtkAppWindow;

// The GTK widgets that show one menu model in one window: a GtkMenuBar (with the window's
// accelerators registered in its GtkAccelGroup) or a popup GtkMenu (accelerators only shown).
// Changes to the models reach the widgets through changed(). Main thread.
class MenuTree {
  public:
    enum class Shape { Bar, Popup };
    // Called when an item is activated by the user, with the tree's window.
    using Activated = std::function<void(MenuModel& item, GtkAppWindow& window)>;

    MenuTree(std::shared_ptr<MenuModel> root, std::shared_ptr<GtkAppWindow> window, Shape shape,
             Activated activated);
    ~MenuTree();
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    GtkWidget* widget() const { return root_widget_; }
    const std::shared_ptr<MenuModel>& root() const { return root_; }
    const std::shared_ptr<GtkAppWindow>& window() const { return window_; }

    // `model` changed: its own state, and with `items` also the items it holds.
    void changed(const MenuModel& model, bool items);

  private:
    struct Node {
        GtkWidget* item = nullptr;   // the GtkMenuItem (null for the root)
        GtkWidget* label = nullptr;  // its GtkAccelLabel
        GtkWidget* image = nullptr;  // Icon
        GtkWidget* shell = nullptr;  // the GtkMenuShell of a Menu or Submenu
        std::optional<Accelerator> registered;
        std::weak_ptr<MenuModel> model;
        MenuTree* tree = nullptr;
    };

    void fill(Node& container, const MenuModel& model);
    GtkWidget* build_item(const std::shared_ptr<MenuModel>& model);
    void update(Node& node, const MenuModel& model);
    void forget_children(Node& container);  // the widgets and nodes below `container`
    void set_accelerator(Node& node, const std::optional<Accelerator>& accelerator);
    static void on_activate(GtkWidget* item, void* node);

    std::shared_ptr<MenuModel> root_;
    std::shared_ptr<GtkAppWindow> window_;
    const Shape shape_;
    Activated activated_;
    GtkWidget* root_widget_ = nullptr;  // a reference of ours
    std::map<const MenuModel*, std::unique_ptr<Node>> nodes_;
    bool updating_ = false;  // set while the tree itself changes widget state
};

}  // namespace korvi::fw
