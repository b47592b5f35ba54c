#pragma once
#include <string>
#include <vector>

namespace korvi::config {

// A set of permissions granted to some windows for some pages.
struct Capability {
    std::string identifier;
    bool local = false;                    // pages the application serves itself
    std::vector<std::string> remote_urls;  // URL pattern texts, in order
    std::vector<std::string> windows;      // window label patterns, in order
    std::vector<std::string> webviews;     // web-view label patterns, in order
    // Permission references: "<area key>:<identifier>" or a plain own-area identifier.
    std::vector<std::string> permissions;
};

// The one capability of this build: the platform's pages and the application's own
// content, in the main window and the panel windows, may call every own command and the
// core commands of the core default bundle.
Capability platform_capability();

}  // namespace korvi::config
