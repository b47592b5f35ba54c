#include "framework/resources.hpp"

#include <iterator>

namespace korvi::fw {

Rid ResourceTable::add(std::string owner, std::shared_ptr<Resource> resource) {
    const Rid rid = next_++;
    entries_.emplace(rid, Entry{std::move(owner), std::move(resource)});
    return rid;
}

std::shared_ptr<Resource> ResourceTable::find(Rid rid, std::string_view viewer) const {
    auto it = entries_.find(rid);
    if (it == entries_.end()) return nullptr;
    const std::string& owner = it->second.owner;
    if (owner != viewer && owner != kAppOwner) return nullptr;
    return it->second.resource;
}

bool ResourceTable::close(Rid rid, std::string_view viewer) {
    if (!visible(rid, viewer)) return false;
    entries_.erase(rid);
    return true;
}

void ResourceTable::set_owner(Rid rid, std::string owner) {
    if (auto it = entries_.find(rid); it != entries_.end()) it->second.owner = std::move(owner);
}

Rid ResourceTable::rid_of(const Resource* resource) const {
    for (const auto& [rid, entry] : entries_) {
        if (entry.resource.get() == resource) return rid;
    }
    return 0;
}

void ResourceTable::drop_owner(std::string_view owner) {
    if (owner == kAppOwner) return;
    // Collected first: a dropped resource's destructor may reach back into the table.
    std::map<Rid, Entry> dropped;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == owner) {
            dropped.insert(entries_.extract(it++));
        } else {
            ++it;
        }
    }
}

std::string invalid_resource(Rid rid) {
    return "resource id " + std::to_string(rid) + " is invalid";
}

}  // namespace korvi::fw
