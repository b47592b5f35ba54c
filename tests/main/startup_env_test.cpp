#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "main/shell.hpp"
#include "tests/main/env_table.hpp"

namespace korvi::shell {
namespace {

std::optional<std::string> raw_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(WebEngineDefaults, OnlyAbsentVariablesBecomeOne) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "1"}, {"", ""}, {"0", "0"}, {"\xff", "\xff"},  // not text, still present
    };
    const char* const names[] = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                 "WEBKIT_DISABLE_COMPOSITING_MODE"};
    for (const char* name : names) {
        const char* other = name == names[0] ? names[1] : names[0];
        for (const auto& [before, after] : cases) {
            testing::ScopedEnv env;
            env.unset("WEBKIT_DISABLE_DMABUF_RENDERER");
            env.unset("WEBKIT_DISABLE_COMPOSITING_MODE");
            if (before) env.set(name, before->c_str());
            set_web_engine_defaults();
            EXPECT_EQ(raw_env(name), after) << name << "=" << before.value_or("(absent)");
            EXPECT_EQ(raw_env(other), "1") << other;
        }
    }
}

}  // namespace
}  // namespace korvi::shell
