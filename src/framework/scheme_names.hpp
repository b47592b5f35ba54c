#pragma once
#include <string_view>

namespace korvi::fw {

// The framework's own URI schemes. Pages from the asset scheme are the Local origin of the
// permission check; the IPC scheme carries page calls to the host.
inline constexpr std::string_view kAssetScheme = "korvi-app";
inline constexpr std::string_view kIpcScheme = "korvi-ipc";
// Every asset page lives under this origin; an asset path "index.html" loads
// "korvi-app://localhost/index.html".
inline constexpr std::string_view kAssetOrigin = "korvi-app://localhost";

// The framework's own version, answered to "plugin:app|framework_version".
inline constexpr std::string_view kFrameworkVersion = "1.0.0";

}  // namespace korvi::fw
