/*
 * Checks how AppImage file names are split into name and version, and how dorvan_installed turns
 * the Applications folder under HOME into a JSON array. The listing tests fill a temporary HOME,
 * call the command and parse its answer. An unusable HOME or a missing folder has to give an empty
 * array, not an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dorvan/appimage_listing.hpp"
#include "dorvan/dorvan_commands.hpp"
#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

using namespace korvi::dorvan::test_support;
namespace fs = std::filesystem;

TEST(AppImageNames, VersionAndNameComeFromTheFileName) {
    struct Case {
        std::string file;
        std::string name;
        std::string version;
    };
    // The table fixes which digits win: 1.4.2 over the later 64, 4.1 over the earlier 3, and 64
    // over the earlier 86 where no piece has a dot. Only the exact spelling ".AppImage" is cut
    // from the name, so app-2.0.appimage keeps its ending, while a doubled ending is removed
    // twice.
    const Case cases[] = {
        {"Chat-1.4.2-x86_64.AppImage", "Chat-1.4.2-x86_64", "1.4.2"},
        {"Tool_x86_64.AppImage", "Tool_x86_64", "64"},
        {"Tool5.AppImage", "Tool5", "5"},
        {"Game.AppImage", "Game", ""},
        {"app-2.0.appimage", "app-2.0.appimage", "2.0"},
        {"v.1.2..AppImage", "v.1.2.", ""},  // the piece ".1.2.." starts with a dot
        {"x-3-4.1.AppImage", "x-3-4.1", "4.1"},
        {"a.AppImage.AppImage", "a", ""},
        {"\u0628\u0627\u0632\u06cc-2.5.AppImage", "\u0628\u0627\u0632\u06cc-2.5", "2.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(appimage_name(c.file), c.name) << c.file;
        EXPECT_EQ(appimage_version(c.file), c.version) << c.file;
    }
}

class Listing : public ::testing::Test {
  protected:
    TempDir tmp;
    // Must stay below tmp: members are initialized in order of declaration, and this one reads
    // tmp's path.
    ScopedEnv home{"HOME", tmp.path().string()};
    fs::path apps = tmp / "Applications";
};

TEST_F(Listing, ListsEveryEntryNamedLikeAnAppImage) {
    // A directory and empty files are listed too, since the name alone decides. The file called
    // just "AppImage" is left out because it has no dot before the ending.
    fs::create_directories(apps / "Folder.AppImage");
    write_file(apps / "Chat-1.4.2-x86_64.AppImage", "");
    write_file(apps / "app-2.0.appimage", "");
    write_file(apps / "notes.txt", "");
    write_file(apps / "AppImage", "");

    auto answer = dorvan_installed();
    ASSERT_TRUE(answer) << answer.error();
    const auto listed = fw::Json::parse(answer->json);
    ASSERT_TRUE(listed.is_array());
    std::vector<std::string> keys;
    for (const auto& app : listed) keys.push_back(app["key"]);
    EXPECT_THAT(keys, ::testing::UnorderedElementsAre(
                          "Folder.AppImage", "Chat-1.4.2-x86_64.AppImage", "app-2.0.appimage"));
    for (const auto& app : listed) {
        if (app["key"] != "Chat-1.4.2-x86_64.AppImage") continue;
        // Keys in ascending order.
        EXPECT_EQ(app.dump(), "{\"key\":\"Chat-1.4.2-x86_64.AppImage\",\"location\":\"" +
                                  (apps / "Chat-1.4.2-x86_64.AppImage").string() +
                                  "\",\"name\":\"Chat-1.4.2-x86_64\",\"version\":\"1.4.2\"}");
    }
}

TEST_F(Listing, NamesThatAreNotUtf8AreShownWithReplacementCharacters) {
    fs::create_directories(apps);
    // A raw 0xff would make the JSON invalid UTF-8, so it is shown as U+FFFD; the version is still
    // found after it.
    write_file(apps / "Bad\xff-1.0.AppImage", "");
    const auto listed = fw::Json::parse(dorvan_installed()->json);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["key"], "Bad\uFFFD-1.0.AppImage");
    EXPECT_EQ(listed[0]["version"], "1.0");
}

TEST_F(Listing, AnUnusableHomeOrNoFolderListsNothing) {
    EXPECT_EQ(dorvan_installed()->json, "[]");  // no Applications folder yet
    {
        ScopedEnv no_home("HOME", std::nullopt);
        fs::create_directories(apps);
        // The folder and a matching file now exist, so the empty list can only come from the
        // missing HOME.
        write_file(apps / "Game.AppImage", "");
        EXPECT_EQ(dorvan_installed()->json, "[]");
    }
    ScopedEnv bad_home("HOME", tmp.path().string() + "/\xff");
    EXPECT_EQ(dorvan_installed()->json, "[]");
}

}  // namespace
}  // namespace korvi::dorvan
