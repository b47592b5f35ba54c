#include "core/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace korvi::core {
namespace {

TEST(OsError, DescriptionThenNumber) {
    struct Case {
        int err;
        const char* text;
    };
    for (auto [err, text] : {Case{ENOENT, "No such file or directory (os error 2)"},
                             Case{EACCES, "Permission denied (os error 13)"},
                             Case{EEXIST, "File exists (os error 17)"}}) {
        EXPECT_EQ(os_error_text(err), text);
    }
    EXPECT_EQ(os_error_text(99999), std::string(strerror(99999)) + " (os error 99999)");
}

}  // namespace
}  // namespace korvi::core
