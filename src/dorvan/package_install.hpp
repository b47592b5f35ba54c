#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.hpp"

namespace korvi::dorvan {

// What an install did: 0 for an AppImage (with the installed file's path), or the exit
// code of the package tool (-1 when a signal ended it).
struct InstallOutcome {
    int exit = 0;
    std::optional<std::string> path;
    fw::Json to_json() const;  // {"exit":E} or {"exit":0,"path":P}
};

enum class PackageKind { AppImage, Debian };

// An AppImage by the file name's suffix or by `kind` "appimage" (any case); a Debian
// package by the ".deb" suffix; nothing otherwise. The suffix is tested first.
std::optional<PackageKind> package_kind_of(const std::filesystem::path& staged,
                                           std::string_view kind);

// Installs a staged file (blocking: copies files, or waits for the package tool): an
// AppImage is copied into ~/Applications and made executable (an older copy there is
// replaced whole, and kept as it was when the copy fails), a Debian package goes to
// `pkexec apt-get install -y`. The staged file is removed once the copy succeeded or the
// package tool has run; on other failures it stays.
std::expected<InstallOutcome, std::string> install_staged_package(
    const std::filesystem::path& staged, std::string_view kind);

}  // namespace korvi::dorvan
