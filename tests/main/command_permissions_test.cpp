// The dispatcher's rows and the permission list of own commands name the same commands: a
// row the check never admits could not be called, an admitted name without a row would be
// left to the framework unanswered. Three own names are admitted on purpose without a body.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "app_context/app_context.hpp"
#include "config/command_areas.hpp"
#include "korvi/build_settings.hpp"
#include "main/command_table.hpp"

namespace korvi::shell {
namespace {

const std::set<std::string_view> kKnownUnhandled = {"mivo_devtools", "mivo_private_window",
                                                    "mivo_set_options"};

fw::CallOrigin platform_page() {
    core::Url url;
    url.scheme = "https";
    url.host = std::string(build::kWebHost);
    return {fw::CallOrigin::Kind::Remote, url};
}

TEST(CommandTable, RowsAndAdmittedOwnCommandsAreTheSameNames) {
    static const auto context = config::build_app_context(config::embedded_assets());
    ASSERT_TRUE(context) << context.error();
    const auto& tables = *context->permissions;

    const auto own = config::own_commands();
    const std::set<std::string_view> own_names(own.begin(), own.end());
    std::set<std::string_view> names = own_names;
    for (const CommandRow& row : command_table()) names.insert(row.name);

    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const bool listed = own_names.contains(name);
        const bool has_row = find_command(name) != nullptr;
        const bool unhandled = kKnownUnhandled.contains(name);
        EXPECT_TRUE(listed) << "a row outside the permission list of own commands";
        EXPECT_TRUE(tables.check_command_access(name, "main", "main", platform_page()));
        EXPECT_NE(has_row, unhandled)
            << (has_row ? "a known unhandled name has a row" : "an admitted own name has no row");
    }
    for (std::string_view name : kKnownUnhandled) EXPECT_TRUE(own_names.contains(name)) << name;
}

}  // namespace
}  // namespace korvi::shell
