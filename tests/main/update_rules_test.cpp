#include <gtest/gtest.h>

#include "main/update_launcher.hpp"
#include "main/update_progress.hpp"

namespace korvi::shell {
namespace {

TEST(UpdatePercent, RoundsHalvesAwayFromZeroAndCapsAtOneHundred) {
    struct Case {
        std::uint64_t received, total;
        std::int32_t percent;
    };
    const Case cases[] = {
        {1, 3, 33},
        {2, 3, 67},
        {1, 200, 1},
        {199, 200, 100},
        {5, 4, 100},
        {1, 1000, 0},
        {0, 10, 0},
        {1, 8, 13},  // 12.5
        {199, 1000, 20},
        {995, 1000, 100},  // 99.5
        {0, 0, -1},
        {12345, 0, -1},
        {UINT64_MAX, 1, 100},
        {UINT64_MAX, UINT64_MAX, 100},
        {1048576, 4194304, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update_percent(c.received, c.total), c.percent)
            << c.received << " of " << c.total;
    }
}

TEST(UpdateProgress, PayloadKeepsItsFieldOrder) {
    EXPECT_EQ(update_progress_payload(1048576, 4194304).dump(),
              R"({"received":1048576,"total":4194304,"percent":25})");
    EXPECT_EQ(update_progress_payload(7, 0).dump(), R"({"received":7,"total":0,"percent":-1})");
    EXPECT_EQ(fw::Answer(update_progress_payload(18446744073709551615u, 1)).json,
              R"({"received":18446744073709551615,"total":1,"percent":100})");
}

TEST(UpdateLauncher, TheFileNameChoosesTheProgramWhateverItsCase) {
    using Kind = UpdateLauncher::Kind;
    struct Case {
        std::string path;
        Kind kind;
    };
    const Case cases[] = {
        {"/tmp/korvi-update/Setup.EXE", Kind::WindowsInstaller},
        {"/tmp/korvi-update/pkg.Msi", Kind::WindowsInstaller},
        {"/tmp/korvi-update/Tool.AppImage", Kind::AppImage},
        {"/tmp/korvi-update/tool.APPIMAGE", Kind::AppImage},
        {"/tmp/korvi-update/tool.deb", Kind::Opener},
        {"/tmp/korvi-update.exe/", Kind::Opener},  // no file name
        {"/tmp/korvi-update/setup.exe.deb", Kind::Opener},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const UpdateLauncher launcher = choose_update_launcher(c.path);
        EXPECT_EQ(launcher.kind, c.kind);
        EXPECT_EQ(launcher.program.out, core::StdStream::Null);
        EXPECT_EQ(launcher.program.err, core::StdStream::Null);
        switch (c.kind) {
            case Kind::WindowsInstaller:
                EXPECT_EQ(launcher.program.file, c.path);
                EXPECT_EQ(launcher.program.args, (std::vector<std::string>{"/S", "/UPDATE", "/R"}));
                EXPECT_FALSE(launcher.program.search_path);
                break;
            case Kind::AppImage:
                EXPECT_EQ(launcher.program.file, c.path);
                EXPECT_TRUE(launcher.program.args.empty());
                EXPECT_FALSE(launcher.program.search_path);
                break;
            case Kind::Opener:
                EXPECT_EQ(launcher.program.file, "xdg-open");
                EXPECT_EQ(launcher.program.args, std::vector<std::string>{c.path});
                EXPECT_TRUE(launcher.program.search_path);
                break;
        }
    }
}

}  // namespace
}  // namespace korvi::shell
