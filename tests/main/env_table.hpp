#pragma once
#include <map>
#include <optional>
#include <string>

#include "main/environment.hpp"

namespace korvi::shell::testing {

// An environment given as a table: a missing name is unset.
inline EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace korvi::shell::testing
