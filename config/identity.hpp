#pragma once
#include <string_view>

namespace korvi::config {

inline constexpr std::string_view kProductName = "Korvi-lantel";
inline constexpr std::string_view kVersion = "1.0.0";
inline constexpr std::string_view kIdentifier = "io.korvi.desktop.lantel";

// Package information.
inline constexpr std::string_view kPackageAuthors = "Korvi";
inline constexpr std::string_view kPackageDescription = "Korvi desktop standalone \u2014 lantel";
inline constexpr std::string_view kPackageIdentifierName = "korvi_lantel";

}  // namespace korvi::config
