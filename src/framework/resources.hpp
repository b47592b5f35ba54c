#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace korvi::fw {

// Something a page made and refers to by id: an image, a menu or a menu item.
class Resource {
  public:
    virtual ~Resource() = default;
};

using Rid = std::uint64_t;

// The application's resources by id. Each belongs to the window whose page made it (by label)
// or to the application itself (an empty owner: what the app keeps, such as the app menu).
// A window sees its own resources and the application's, never another window's; a window's
// resources are dropped when it closes. Main thread only.
class ResourceTable {
  public:
    static constexpr std::string_view kAppOwner = "";

    Rid add(std::string owner, std::shared_ptr<Resource> resource);

    // The resource `rid` as `T` when `viewer` may see it, else null.
    template <class T>
    std::shared_ptr<T> get(Rid rid, std::string_view viewer) const {
        return std::dynamic_pointer_cast<T>(find(rid, viewer));
    }
    std::shared_ptr<Resource> find(Rid rid, std::string_view viewer) const;
    // Whether `viewer` may see `rid`.
    bool visible(Rid rid, std::string_view viewer) const { return find(rid, viewer) != nullptr; }

    // Drops `rid`; false when `viewer` may not see it.
    bool close(Rid rid, std::string_view viewer);
    // Hands `rid` to another owner (no effect on an unknown id).
    void set_owner(Rid rid, std::string owner);
    // The id under which `resource` is kept, or 0.
    Rid rid_of(const Resource* resource) const;
    // Drops every resource of the window `owner`.
    void drop_owner(std::string_view owner);

  private:
    struct Entry {
        std::string owner;
        std::shared_ptr<Resource> resource;
    };
    std::map<Rid, Entry> entries_;
    Rid next_ = 1;
};

// The page-facing failure for an id that is not there: "resource id N is invalid".
std::string invalid_resource(Rid rid);

}  // namespace korvi::fw
