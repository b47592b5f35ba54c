// File helpers: writing everything, reading a small regular file, a folder that must be ours.
#include "core/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace korvi::core {
namespace {

namespace fs = std::filesystem;

using korvi::testing::TempDir;

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, WriteAllWritesEveryByteAndReadsBackTheSame) {
    TempDir dir;
    const fs::path path = dir.path() / "file";
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    ASSERT_TRUE(write_all(fd.get(), bytes).has_value());
    ASSERT_EQ(fd.close_checked(), 0);
    EXPECT_EQ(read_regular_file(path), bytes);

    UniqueFd read_only(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(read_only);
    EXPECT_EQ(write_all(read_only.get(), "x"), std::unexpected(EBADF));
}

TEST(Files, ReadsOnlyARegularFileAndNeverWaitsOnAPipe) {
    const struct {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& name)> prepare;
        std::expected<std::string, int> read;
    } cases[] = {
        {"a regular file", [](const fs::path&, const fs::path& name) { write_file(name, "42\n"); },
         "42\n"},
        {"an empty file", [](const fs::path&, const fs::path& name) { write_file(name, ""); }, ""},
        {"nothing there", [](const fs::path&, const fs::path&) {}, std::unexpected(ENOENT)},
        {"a link to a regular file",
         [](const fs::path& dir, const fs::path& name) {
             write_file(dir / "target", "42\n");
             fs::create_symlink(dir / "target", name);
         },
         "42\n"},
        {"a link to a pipe",
         [](const fs::path& dir, const fs::path& name) {
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             fs::create_symlink(dir / "pipe", name);
         },
         std::unexpected(EINVAL)},
        {"a pipe with no writer (must not block)",
         [](const fs::path&, const fs::path& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
         std::unexpected(EINVAL)},
        {"a folder", [](const fs::path&, const fs::path& name) { fs::create_directory(name); },
         std::unexpected(EINVAL)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path name = dir.path() / "file";
        c.prepare(dir.path(), name);
        EXPECT_EQ(read_regular_file(name), c.read);
    }
}

TEST(Files, TellsAnOwnFolderFromALinkAFileAndAnotherUsersFolder) {
    struct Found {
        bool link, folder, ours;
    };
    const struct {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& name)> prepare;
        Found found;
    } cases[] = {
        {"our folder",
         [](const fs::path&, const fs::path& name) { fs::create_directory(name); },
         {false, true, true}},
        {"a link to our folder",
         [](const fs::path& dir, const fs::path& name) {
             fs::create_directory(dir / "target");
             fs::create_directory_symlink(dir / "target", name);
         },
         {true, false, true}},
        {"a regular file",
         [](const fs::path&, const fs::path& name) { write_file(name, ""); },
         {false, false, true}},
        {"another user's folder",
         [](const fs::path&, const fs::path& name) {
             fs::create_directory(name);
             ASSERT_EQ(::chown(name.c_str(), 12345, 12345), 0);
         },
         {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path name = dir.path() / "folder";
        c.prepare(dir.path(), name);
        auto check = check_own_folder(name);
        ASSERT_TRUE(check.has_value());
        EXPECT_TRUE(check->fd);
        EXPECT_EQ(check->is_link, c.found.link);
        EXPECT_EQ(check->is_folder, c.found.folder);
        EXPECT_EQ(check->is_ours, c.found.ours);
        EXPECT_EQ(check->own(), !c.found.link && c.found.folder && c.found.ours);
    }
    TempDir dir;
    EXPECT_EQ(check_own_folder(dir.path() / "missing").error(), ENOENT);
}

TEST(Files, NarrowsAnOwnFolderToTheOwnerAlone) {
    TempDir dir;
    const fs::path folder = dir.path() / "folder";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    auto check = check_own_folder(folder);
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->mode, 0777u);
    EXPECT_EQ(keep_owner_only(*check), 0);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace korvi::core
