#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/json.hpp"

namespace korvi::config {

// Who the application is.
struct AppIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the per-user browsing-data folder
    std::optional<std::string> schema;
    std::optional<std::string> main_program_name;
};

// The local-file protocol for pages, with the paths it may serve.
struct AssetProtocol {
    bool enabled = false;
    std::vector<std::string> scope;
};

// How page calls reach the permission check: straight, or through an isolation frame.
enum class InvokePattern { Direct, Isolation };

struct AppSettings {
    std::vector<fw::WindowConfig> windows;  // windows the framework would open by itself
    std::optional<std::string> content_security_policy;
    std::optional<std::string> development_content_security_policy;
    bool freeze_prototype = false;
    bool disable_asset_policy_rewrite = false;
    AssetProtocol asset_protocol;
    InvokePattern invoke_pattern = InvokePattern::Direct;
    std::vector<std::string> capabilities;  // the capability lives in the compiled tables
    std::optional<std::map<std::string, std::string>> extra_response_headers;
    std::optional<std::string> tray_icon;
    bool global_page_api = true;      // the framework's page API goes into every web view
    bool gtk_application_id = false;  // no unique bus name: each process stands alone
};

// Read only when the application is built.
struct BuildSettings {
    std::string frontend_folder;  // relative to the configuration's own folder
    std::optional<std::string> development_address;
    std::optional<std::string> before_development_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_packaging_command;
    std::optional<std::vector<std::string>> features;
    std::optional<std::string> runner;
    std::vector<std::string> additional_watch_folders;
};

// Read only by the packager.
struct PackagingSettings {
    bool all_targets = true;
    std::vector<std::string> icons;  // file names in the panel's desktop-icons folder
    std::string linux_package_release;
    std::map<std::string, std::string> minimum_system_versions;  // by platform
};

// The record of how the application is configured. Nothing reads it at run time: the
// shell runs on the compiled constants and tables (identity, permission tables, embedded
// assets); this record keeps the settings they stand for in one place, and the tests
// hold it to them.
struct Configuration {
    AppIdentity identity;
    AppSettings app;
    BuildSettings build;
    PackagingSettings packaging;
    std::map<std::string, fw::Json> plugins;  // settings by plugin name
};

// The configuration this application is built with.
Configuration make_configuration();

}  // namespace korvi::config
