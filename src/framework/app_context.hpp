#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/permissions.hpp"

namespace korvi::fw {

// Straight-alpha RGBA pixels, rows top to bottom, borrowed from constant data.
struct Icon {
    const std::uint8_t* rgba = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The embedded front-end assets (keys are absolute paths such as "/index.html").
class AssetTable {
  public:
    virtual ~AssetTable() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual std::vector<std::string> keys() const = 0;
};

// What the framework reads from the application context. The application's own
// context record (src/app_context/) holds more and hands these over when the app is built.
struct AppContext {
    std::string name;        // answered to the page's name query
    std::string version;     // answered to the page's version query
    std::string identifier;  // names the web-data folder under $XDG_DATA_HOME
    Icon default_icon;       // given to every window
    std::shared_ptr<const AssetTable> assets;
    std::shared_ptr<const PermissionTables> permissions;
};

}  // namespace korvi::fw
