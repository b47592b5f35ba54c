#include "main/web_permissions.hpp"

#include "core/url.hpp"

namespace korvi::shell {

bool permission_granted(const char* page_address, const std::optional<std::string>& start_host,
                        PermissionKind kind) {
    if (page_address == nullptr) return false;
    auto page = core::parse_url(page_address);
    if (!page || !page->host || !start_host) return false;
    if (*page->host != *start_host) return false;
    return kind == PermissionKind::geolocation || kind == PermissionKind::user_media;
}

fw::WebPermissionPolicy permission_policy(std::optional<std::string> start_host) {
    return [host = std::move(start_host)](const char* page_address, PermissionKind kind) {
        return permission_granted(page_address, host, kind);
    };
}

}  // namespace korvi::shell
