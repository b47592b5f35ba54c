#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi::fw {

// The structured argument kinds a page call may carry besides texts and numbers.

// `[rid, kind]`: a resource named by its id and the kind the page believes it has.
struct ResourceRef {
    std::uint64_t rid = 0;
    std::string kind;
    bool operator==(const ResourceRef&) const = default;
};

// `{x, y}`: a point, in the units the command states.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct ItemSpec;

// The options of a new menu or menu item; each is absent unless the page gave it (a null
// counts as absent).
struct ItemOptions {
    std::optional<std::string> id;
    std::optional<std::string> text;
    std::optional<bool> enabled;
    std::optional<std::string> accelerator;
    std::optional<bool> checked;
    std::optional<std::uint64_t> icon;  // an image's rid
    std::optional<std::string> item;    // the predefined item's name
    std::optional<std::vector<ItemSpec>> items;
};

// One entry of `items`: an existing item `[rid, kind]`, or a new one `{kind, ...options}`.
struct ItemSpec {
    std::optional<ResourceRef> existing;
    std::string kind;  // of a new item
    ItemOptions options;
};

// Written out: the two types refer to each other, which defaulted comparisons handle poorly.
bool operator==(const ItemSpec& a, const ItemSpec& b);
inline bool operator==(const ItemOptions& a, const ItemOptions& b) {
    return a.id == b.id && a.text == b.text && a.enabled == b.enabled &&
           a.accelerator == b.accelerator && a.checked == b.checked && a.icon == b.icon &&
           a.item == b.item && a.items == b.items;
}
inline bool operator==(const ItemSpec& a, const ItemSpec& b) {
    return a.existing == b.existing && a.kind == b.kind && a.options == b.options;
}

}  // namespace korvi::fw
