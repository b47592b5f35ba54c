/*
 * Checks the rules under the remote-desktop commands one by one, mostly with tables of input and
 * expected result: allowed passwords, the start address that marks a remote-desktop build, the
 * info answer and the engine's places. Engine output is followed in two steps, first the choice of
 * one line, then the object made from it. The engine search works on real files, folders and links
 * in a scratch folder, and no engine is started.
 */
#include <gtest/gtest.h>

#include <string>

#include "remote/rd_engine.hpp"
#include "remote/rd_info.hpp"
#include "remote/rd_password.hpp"
#include "tests/remote/program_fixture.hpp"

namespace korvi::remote {
namespace {

namespace fs = std::filesystem;
using korvi::testing::TempDir;
using korvi::testing::write_file;

// Repeats whole units, so bytes and characters grow apart for non-ASCII text: 65 of a two-byte
// letter give 65 characters and 130 bytes. A count of 0 gives an empty text.
std::string repeat(std::string_view unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

TEST(RdPasswordRule, LengthInCharactersAndBytesAndQuotes) {
    // Two limits in different units: at least 8 characters, at most 128 bytes. The cases just
    // inside and just outside each limit would fail if either were counted in the other unit.
    const struct {
        std::string password;
        bool allowed;
    } cases[] = {
        {"abcdefgh", true},
        {"abcdefg", false},
        {"", false},
        {repeat("\u0633", 8), true},   // 8 Persian letters, 16 bytes
        {repeat("\u0633", 7), false},  // 14 bytes but only 7 characters
        {repeat("a", 128), true},
        {repeat("a", 129), false},
        {repeat("\u00e9", 64), true},  // 64 two-byte letters: 128 bytes
        {repeat("\u00e9", 64) + "a", false},
        {repeat("\u0633", 65), false},  // 65 characters but 130 bytes
        {"abcd\"efgh", false},
        {"abcd'efgh", false},
        {"abcd efgh!@#", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rd_password_allowed(c.password), c.allowed) << c.password;
    }
}

TEST(RdBuild, OnlyTheRemoteDesktopPanelAddress) {
    EXPECT_FALSE(
        is_remote_desktop_build("https://www.korvi.ir/app/lantel?standalone=1&sv=1.0.0.12"));
    EXPECT_TRUE(is_remote_desktop_build("https://www.korvi.ir/app/remote-desktop?standalone=1"));
    // A match in the query counts too, so the whole address is searched and not just its path. The
    // search is case-sensitive.
    EXPECT_TRUE(is_remote_desktop_build("https://www.korvi.ir/x?next=/app/remote-desktop"));
    EXPECT_FALSE(is_remote_desktop_build("https://www.korvi.ir/app/Remote-Desktop"));
    EXPECT_FALSE(is_remote_desktop_build("https://www.korvi.ir/app/remote_desktop"));
}

TEST(RdInfoLine, PicksTheFirstObjectLine) {
    // A line is picked when its first character after white space is `{`, so an object behind
    // other text is passed over. The picked line keeps its leading spaces but loses its line end,
    // `\r` included. Without such a line the result is `{}`, which still parses as an object.
    const struct {
        std::string output;
        std::string line;
    } cases[] = {
        {"", "{}"},
        {"starting engine\nno object here", "{}"},
        {"log line\n{\"id\":\"1\"}\n{\"id\":\"2\"}", "{\"id\":\"1\"}"},
        {"log\r\n  {\"a\":1}\r\nmore", "  {\"a\":1}"},
        {"\n\n   \n{\"a\":1}", "{\"a\":1}"},
        {"x {\"a\":1}\n{\"b\":2}", "{\"b\":2}"},
        {"[1,2]\n{\"b\":2}", "{\"b\":2}"},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_rd_info_line(c.output), c.line) << c.output;
}

TEST(RdInfoObject, InstalledAndIdRules) {
    // `installed` is set to true over whatever the engine printed. `id` is set to null unless
    // `service` is the boolean true; the text "true" and the number 1 are kept but do not count.
    // With the service on, `id` is left alone, so one the engine did not print stays absent.
    const struct {
        std::string output;
        std::string answer;  // the sorted-key JSON text
    } cases[] = {
        {"", R"({"id":null,"installed":true})"},
        {"not json at all", R"({"id":null,"installed":true})"},
        {"{\"service\":true,\"id\":\"123 456\"}",
         R"({"id":"123 456","installed":true,"service":true})"},
        {"{\"service\":false,\"id\":\"123\"}", R"({"id":null,"installed":true,"service":false})"},
        {"{\"service\":\"true\",\"id\":\"123\"}",
         R"({"id":null,"installed":true,"service":"true"})"},
        {"{\"service\":1,\"id\":\"123\"}", R"({"id":null,"installed":true,"service":1})"},
        {"{\"id\":\"123\",\"zeta\":[1,{\"k\":2}]}",
         R"({"id":null,"installed":true,"zeta":[1,{"k":2}]})"},
        {"{\"service\":true,\"installed\":false}", R"({"installed":true,"service":true})"},
        {"engine 2.1 starting\n{\"version\":\"2.1\",\"service\":true,\"id\":\"9\"}\n",
         R"({"id":"9","installed":true,"service":true,"version":"2.1"})"},
        // Anything after the object on its line, or bad syntax: an empty object.
        {"{\"service\":true,\"id\":\"9\"} trailing", R"({"id":null,"installed":true})"},
        {"{\"service\":true,", R"({"id":null,"installed":true})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rd_info_from_output(c.output).dump(), c.answer) << c.output;
    }
    // Has no `id` key at all, unlike the answer for an installed engine that printed nothing.
    EXPECT_EQ(rd_info_not_installed().dump(), R"({"installed":false})");
}

TEST(RdInfoObject, NestingBeyondAnyInfoIsNoObject) {
    // The answer is written recursively: a line nested without bound must not reach it.
    auto nested = [](int levels) {
        // nested(2) puts `[[]]` in `a`. The service is on, so a surviving `id` tells a line that
        // was read from one that was dropped.
        return "{\"service\":true,\"id\":\"9\",\"a\":" + std::string(levels, '[') +
               std::string(levels, ']') + "}";
    };
    // The object is a level itself: 511 arrays make 512 levels and are kept, while 512 arrays make
    // 513 and the whole line counts as no object.
    const auto kept = rd_info_from_output(nested(511));
    EXPECT_EQ(kept.at("id"), "9");
    // 511 opening and 511 closing brackets, 1022 characters: nothing was cut off.
    EXPECT_EQ(kept.at("a").dump().size(), 2u * 511);
    EXPECT_EQ(rd_info_from_output(nested(512)).dump(), R"({"id":null,"installed":true})");
    EXPECT_EQ(fw::Answer(rd_info_from_output(nested(1'000'000))).json,
              R"({"id":null,"installed":true})");
}

TEST(RdEngineCandidates, BesideTheProgramFirstThenSystemPlaces) {
    const std::vector<fs::path> with_program = {
        "/home/u/Applications/korvi/engine/korviremotedesktop",
        "/opt/korvi-remote-desktop/korviremotedesktop", "/usr/bin/korviremotedesktop"};
    // The program's file name is dropped and `engine/korviremotedesktop` is added to its folder.
    EXPECT_EQ(rd_engine_candidates(fs::path("/home/u/Applications/korvi/korvi-lantel")),
              with_program);
    const std::vector<fs::path> system_only = {"/opt/korvi-remote-desktop/korviremotedesktop",
                                               "/usr/bin/korviremotedesktop"};
    EXPECT_EQ(rd_engine_candidates(std::nullopt), system_only);
    // A bare name has no folder to look beside, so it gives the same list as an unknown program
    // path.
    EXPECT_EQ(rd_engine_candidates(fs::path("korvi-lantel")), system_only);
    // The running test program's own path is readable.
    const auto own = running_program_path();
    // ASSERT stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(fs::is_regular_file(*own));
}

TEST(RdEngineSearch, FirstRegularFileWinsFoldersAndDanglingLinksDoNot) {
    TempDir dir;
    const fs::path beside = dir.path() / "app/engine/korviremotedesktop";
    const fs::path opt = dir.path() / "opt/korviremotedesktop";
    const fs::path usr = dir.path() / "usr/korviremotedesktop";
    // Listed by preference. The test fills the places from last to first, so each new valid file
    // must win over those already there.
    const std::vector<fs::path> candidates = {beside, opt, usr};

    EXPECT_EQ(find_rd_engine(candidates), std::nullopt);

    write_file(usr, "#!/bin/sh\n", fs::perms::owner_all);
    fs::create_directories(opt);  // a folder where the engine would be
    EXPECT_EQ(find_rd_engine(candidates), usr);

    // The folder has to go first, because create_symlink fails when the name is taken.
    fs::remove(opt);
    fs::create_directories(opt.parent_path());
    fs::create_symlink(dir.path() / "nowhere", opt);  // a dangling link
    EXPECT_EQ(find_rd_engine(candidates), usr);

    // Removes the link itself, so it does not matter that its target is missing.
    fs::remove(opt);
    fs::create_symlink(usr, opt);  // a link to a regular file counts as the file
    // The result is the link's own path, not the file it leads to.
    EXPECT_EQ(find_rd_engine(candidates), opt);

    write_file(beside, "#!/bin/sh\n", fs::perms::owner_all);
    EXPECT_EQ(find_rd_engine(candidates), beside);
}

}  // namespace
}  // namespace korvi::remote
