#pragma once
// The keyring as another client sees it, through secret-tool.
#include <string>
#include <vector>

#include "support.hpp"

namespace korvi::testing {

// secret-tool's listing of the shared entry's items (it writes part of it on standard
// error).
inline std::string entry_listing() {
    auto result = run_program("/usr/bin/secret-tool", {"secret-tool", "search", "--all", "service",
                                                       "ir.korvi.desktop.signin", "username",
                                                       "shared", "target", "default"});
    return result.out + result.err;
}

inline std::size_t entry_item_count() {
    std::string text = entry_listing();
    std::size_t count = 0;
    for (auto at = text.find("label = "); at != std::string::npos;
         at = text.find("label = ", at + 1))
        ++count;
    return count;
}

// Stores an item of the shared entry as another application would, with only the
// attributes given.
inline bool store_as_other_client(const std::string& secret, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {"secret-tool",
                                     "store",
                                     "--label=other app",
                                     "service",
                                     "ir.korvi.desktop.signin",
                                     "username",
                                     "shared",
                                     "target",
                                     "default"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_program("/usr/bin/secret-tool", argv, secret).exit_code == 0;
}

}  // namespace korvi::testing
