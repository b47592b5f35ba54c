#include "framework/menu_tree.hpp"

#include <gtk/gtk.h>

#include "framework/gtk_window.hpp"
#include "framework/image_commands.hpp"

namespace korvi::fw {
namespace {

// The icon as a pixbuf sized for a menu; null when the image is empty.
GObjectPtr<GdkPixbuf> icon_pixbuf(const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    auto full = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4));
    int size = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
    if (image.width == size && image.height == size) return full;
    return GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(full.get(), size, size, GDK_INTERP_BILINEAR));
}

}  // namespace

MenuTree::MenuTree(std::shared_ptr<MenuModel> root, std::shared_ptr<GtkAppWindow> window,
                   Shape shape, Activated activated)
    : root_(std::move(root)),
      window_(std::move(window)),
      shape_(shape),
      activated_(std::move(activated)) {
    root_widget_ = shape_ == Shape::Bar ? gtk_menu_bar_new() : gtk_menu_new();
    g_object_ref_sink(root_widget_);
    auto node = std::make_unique<Node>();
    node->shell = root_widget_;
    node->model = root_;
    node->tree = this;
    Node& ref = *node;
    nodes_.emplace(root_.get(), std::move(node));
    fill(ref, *root_);
    gtk_widget_show(root_widget_);
}

MenuTree::~MenuTree() {
    for (auto& [model, node] : nodes_) {
        set_accelerator(*node, std::nullopt);
        if (node->item != nullptr) g_signal_handlers_disconnect_by_data(node->item, node.get());
    }
    gtk_widget_destroy(root_widget_);
    g_object_unref(root_widget_);
}

void MenuTree::fill(Node& container, const MenuModel& model) {
    for (const auto& item : model.items) {
        GtkWidget* widget = build_item(item);
        gtk_menu_shell_append(GTK_MENU_SHELL(container.shell), widget);
    }
}

GtkWidget* MenuTree::build_item(const std::shared_ptr<MenuModel>& model) {
    auto node = std::make_unique<Node>();
    node->model = model;
    node->tree = this;
    Node& ref = *node;
    nodes_[model.get()] = std::move(node);
    if (model->kind == MenuKind::Predefined && model->predefined == PredefinedItem::Separator) {
        ref.item = gtk_separator_menu_item_new();
        gtk_widget_show(ref.item);
        return ref.item;
    }
    ref.item = model->kind == MenuKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    ref.label = gtk_accel_label_new("");
    gtk_label_set_xalign(GTK_LABEL(ref.label), 0);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(ref.label), ref.item);
    if (model->kind == MenuKind::Icon) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        ref.image = gtk_image_new();
        gtk_box_pack_start(GTK_BOX(box), ref.image, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), ref.label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(ref.item), box);
        gtk_widget_show_all(box);
    } else {
        gtk_container_add(GTK_CONTAINER(ref.item), ref.label);
        gtk_widget_show(ref.label);
    }
    if (model->kind == MenuKind::Submenu) {
        ref.shell = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(ref.item), ref.shell);
        fill(ref, *model);
    } else {
        g_signal_connect(ref.item, "activate", G_CALLBACK(&MenuTree::on_activate), &ref);
    }
    update(ref, *model);
    gtk_widget_show(ref.item);
    return ref.item;
}

void MenuTree::update(Node& node, const MenuModel& model) {
    if (node.item == nullptr || node.label == nullptr) return;  // the root, a separator
    updating_ = true;
    gtk_label_set_text(GTK_LABEL(node.label), model.text.c_str());
    gtk_widget_set_sensitive(node.item, model.enabled);
    if (model.kind == MenuKind::Check) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(node.item), model.checked);
    }
    if (node.image != nullptr) {
        auto pixbuf = model.icon ? icon_pixbuf(model.icon->image()) : GObjectPtr<GdkPixbuf>();
        gtk_image_set_from_pixbuf(GTK_IMAGE(node.image), pixbuf.get());
    }
    set_accelerator(node, model.holds_items() ? std::nullopt : model.accelerator);
    updating_ = false;
}

void MenuTree::set_accelerator(Node& node, const std::optional<Accelerator>& accelerator) {
    if (node.item == nullptr || node.registered == accelerator) return;
    GtkAccelGroup* group = window_->accel_group();
    if (node.registered && shape_ == Shape::Bar && group != nullptr) {
        gtk_widget_remove_accelerator(node.item, group, node.registered->key,
                                      static_cast<GdkModifierType>(node.registered->modifiers));
    }
    node.registered = accelerator;
    if (node.label != nullptr) {
        gtk_accel_label_set_accel(
            GTK_ACCEL_LABEL(node.label), accelerator ? accelerator->key : 0,
            static_cast<GdkModifierType>(accelerator ? accelerator->modifiers : 0));
    }
    // Only the menu bar answers keys: a popup's items show theirs while the bar's act.
    if (accelerator && shape_ == Shape::Bar && group != nullptr) {
        gtk_widget_add_accelerator(node.item, "activate", group, accelerator->key,
                                   static_cast<GdkModifierType>(accelerator->modifiers),
                                   GTK_ACCEL_VISIBLE);
    }
}

void MenuTree::forget_children(Node& container) {
    if (container.shell == nullptr) return;
    std::vector<const MenuModel*> children;
    for (const auto& [model, node] : nodes_) {
        if (node->item != nullptr && gtk_widget_get_parent(node->item) == container.shell) {
            children.push_back(model);
        }
    }
    for (const MenuModel* child : children) {
        auto it = nodes_.find(child);
        if (it == nodes_.end()) continue;
        Node& node = *it->second;
        forget_children(node);
        set_accelerator(node, std::nullopt);
        g_signal_handlers_disconnect_by_data(node.item, &node);
        gtk_widget_destroy(node.item);
        nodes_.erase(child);
    }
}

void MenuTree::changed(const MenuModel& model, bool items) {
    auto it = nodes_.find(&model);
    if (it == nodes_.end()) return;
    Node& node = *it->second;
    update(node, model);
    if (!items || node.shell == nullptr) return;
    // The widgets of the items it held go; the items it holds now are built afresh.
    forget_children(node);
    fill(node, model);
}

void MenuTree::on_activate(GtkWidget* item, void* data) {
    auto* node = static_cast<Node*>(data);
    MenuTree* tree = node->tree;
    if (tree->updating_) return;
    auto model = node->model.lock();
    if (!model) return;
    if (model->kind == MenuKind::Check) {
        model->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
    }
    // The handler may change menus (and so this tree): it gets its own references.
    auto window = tree->window_;
    auto activated = tree->activated_;
    if (activated) activated(*model, *window);
}

}  // namespace korvi::fw
