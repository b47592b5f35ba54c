#include "dorvan/launch.hpp"

#include <gtest/gtest.h>

#include "dorvan/dorvan_commands.hpp"
#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

using namespace korvi::dorvan::test_support;
namespace fs = std::filesystem;

TEST(LaunchName, APlatformWordAnywhereInThePathPasses) {
    const std::pair<std::string, bool> cases[] = {
        {"/home/u/Applications/Korvi-Chat.AppImage", true},
        {"/home/korvi/Applications/Chat.AppImage", true},  // a folder name counts
        {"/opt/KORVI/tool", true},
        {"/opt/\u212AORVI/tool", true},  // KELVIN SIGN lower-cases to 'k'
        {"/opt/KORV\u0130/tool", true},  // 'İ' lower-cases to 'i' and a dot
        {"/opt/\u06A9\u0648\u0631\u0648\u06CC/tool", true},
        {"/usr/bin/xterm", false},
        {"/opt/kor-vi/tool", false},
        {"/opt/korv\u00ED/tool", false},
        {"", false},
    };
    for (const auto& [path, passes] : cases)
        EXPECT_EQ(names_platform_program(path), passes) << path;
}

TEST(LaunchName, QuotesAroundThePathAreDropped) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"/a/b\"", "/a/b"},
        {"\"\"/a/b", "/a/b"},
        {"/a/\"b\"/c", "/a/\"b\"/c"},
        {"\"\"\"", ""},
        {"", ""},
    };
    for (const auto& [given, kept] : cases) EXPECT_EQ(strip_quotes(given), kept) << given;
}

class Launch : public ::testing::Test {
  protected:
    TempDir tmp;
    fs::path program = tmp / "korvi-apps" / "chat.AppImage";
    fs::path marker = tmp / "started";

    void SetUp() override {
        fs::create_directories(program.parent_path());
        write_script(program, "echo \"$#\" > '" + marker.string() + "'\n");
    }
};

// The path between double quotes. Appended piece by piece: g++ 12 reports a false
// -Wrestrict overlap for `"\"" + path + "\""` once it inlines the concatenation.
std::string quoted(const std::string& path) {
    std::string text(1, '"');
    text.append(path).push_back('"');
    return text;
}

TEST_F(Launch, StartsTheProgramWithoutArgumentsAndLeavesNoZombie) {
    for (const std::string& given : {program.string(), quoted(program.string())}) {
        SCOPED_TRACE(given);
        auto answer = dorvan_launch(given);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->json, "null");
        ASSERT_TRUE(wait_for_file(marker));
        EXPECT_TRUE(eventually([&] { return read_file(marker) == "0\n"; }));
        fs::remove(marker);
    }
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }));
}

TEST_F(Launch, RefusesForeignPathsMissingFilesAndUnstartablePrograms) {
    EXPECT_EQ(dorvan_launch("/usr/bin/xterm").error(), "not a Korvi program");
    EXPECT_EQ(dorvan_launch((tmp / "korvi-gone").string()).error(), "not installed");
    // Cut at its NUL the path would name /bin/true, which the name test refuses.
    EXPECT_EQ(dorvan_launch(std::string("/bin/true\0korvi", 15)).error(), "not installed");
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    // Without any execute bit even root cannot start it.
    EXPECT_EQ(dorvan_launch(program.string()).error(), "Permission denied (os error 13)");
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace korvi::dorvan
