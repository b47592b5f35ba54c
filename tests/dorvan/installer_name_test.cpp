/*
 * Runs sanitize_installer_name over a table of file names and compares the kept name, or the
 * failure text, with the expected one.
 */
#include "dorvan/installer_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvi::dorvan {
namespace {

// The accepted flag tells which side of the result the expected text is held against.
struct NameCase {
    std::string filename;
    std::string expected;  // the kept name, or the failure text
    bool accepted;
};

TEST(InstallerName, KeepsTheLastSegmentsSafeCharactersAndAnInstallerSuffix) {
    // With ".exe" this makes 130 bytes, over the limit of 128.
    const std::string base126(126, 'a');
    // The length is counted after cleaning: the "x/" case is 132 bytes as given but keeps 124 + 4
    // = 128 and passes. A name with nothing left is a bad name, while one that keeps characters
    // but has no installer ending is an unsupported kind: "..exe" loses its leading dots, and the
    // "exe" left over is no suffix without its dot.
    const NameCase cases[] = {
        {"C:\\Users\\me\\My Setup (2).exe", "MySetup2.exe", true},
        {"../../tmp/x.deb", "x.deb", true},
        {"Tool.AppImage", "Tool.AppImage", true},
        {"pkg.MSI", "pkg.MSI", true},
        {"a.exe.", "a.exe", true},
        {"...setup-1_2.exe...", "setup-1_2.exe", true},
        {"مرورگر.exe", "unsupported installer kind", false},  // "exe" is left
        {"..exe", "unsupported installer kind", false},
        {"archive.tar.gz", "unsupported installer kind", false},
        {"\u0641\u0627\u0631\u0633\u06cc.deb", "unsupported installer kind", false},
        {"setup", "unsupported installer kind", false},
        {"dir/", "bad installer name", false},
        {"dir\\", "bad installer name", false},
        {"", "bad installer name", false},
        {"...", "bad installer name", false},
        {"()[] ", "bad installer name", false},
        {base126 + ".exe", "bad installer name", false},                         // 130 bytes
        {std::string(124, 'b') + ".exe", std::string(124, 'b') + ".exe", true},  // 128
        {std::string(125, 'b') + ".exe", "bad installer name", false},           // 129
        {"x/" + std::string(124, 'c') + "!!.deb", std::string(124, 'c') + ".deb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        auto kept = sanitize_installer_name(c.filename);
        if (c.accepted) {
            ASSERT_TRUE(kept.has_value()) << kept.error();
            EXPECT_EQ(*kept, c.expected);
        } else {
            ASSERT_FALSE(kept.has_value()) << *kept;
            EXPECT_EQ(kept.error(), c.expected);
        }
    }
}

}  // namespace
}  // namespace korvi::dorvan
