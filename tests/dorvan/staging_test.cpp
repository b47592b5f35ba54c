/*
 * Tests the download side: dorvan_begin creates a file in the staging folder under TMPDIR,
 * dorvan_chunk decodes base64 and appends to it, and dorvan_cancel removes it. The commands share
 * a DorvanSlot, whose path, total and received the tests compare with the file on disk after
 * successes and failures alike. A second group prepares the folder or file beforehand, with
 * symbolic links, foreign owners, open modes or a planted file, and checks that begin or chunk
 * refuses or replaces it. The last tests cover a write cut short and several threads sending at
 * once.
 */
#include "dorvan/staging.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <thread>
#include <vector>

#include "core/unique_fd.hpp"
#include "dorvan/dorvan_commands.hpp"
#include "fixtures.hpp"

namespace korvi::dorvan {
namespace {

using core::UniqueFd;
using korvi::dorvan::test_support::base64;
using korvi::dorvan::test_support::kWindow;
using korvi::dorvan::test_support::read_file;
using korvi::dorvan::test_support::ScopedEnv;
using korvi::dorvan::test_support::TempDir;
using korvi::dorvan::test_support::write_file;
using ::testing::MatchesRegex;
namespace fs = std::filesystem;

// Fits any system error text without fixing its number, for cases where only the form matters.
const auto kOsErrorText = MatchesRegex(".+ \\(os error [0-9]+\\)");

// Every test stages under a private temporary directory.
class Staging : public ::testing::Test {
  protected:
    TempDir tmp;
    // Sends the staging folder into tmp. It reads tmp's path, so it has to be declared after it.
    ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    DorvanSlot slot;
    fs::path folder = tmp / "korvi-dorvan";

    // Returns the JSON answer. A failure is reported here and gives an empty string, so callers
    // may ignore the result.
    std::string begin(std::string_view name, std::optional<std::uint64_t> total = std::nullopt) {
        auto answer = dorvan_begin(slot, kWindow, name, total);
        EXPECT_TRUE(answer.has_value()) << answer.error();
        return answer ? answer->json : std::string();
    }
    // Encodes the bytes itself, so tests of malformed base64 call dorvan_chunk directly.
    fw::CommandResult chunk(std::string_view bytes) {
        return dorvan_chunk(slot, kWindow, base64(bytes));
    }
};

TEST_F(Staging, BeginCreatesAnEmptyFileAndChunksAppendToIt) {
    EXPECT_EQ(begin("C:\\Users\\me\\My Setup (2).exe", 11),
              fw::Json((folder / "MySetup2.exe").string()).dump());
    ASSERT_TRUE(fs::is_regular_file(folder / "MySetup2.exe"));
    EXPECT_EQ(fs::file_size(folder / "MySetup2.exe"), 0u);
    EXPECT_EQ(slot.total, 11u);

    // Each answer is the running count, not the size of the chunk: 6, still 6 after an empty
    // chunk, then 6 + 5 = 11.
    EXPECT_EQ(chunk("hello ")->json, "6");
    EXPECT_EQ(chunk("")->json, "6");  // nothing decoded: still answered
    EXPECT_EQ(chunk("world")->json, "11");
    EXPECT_EQ(read_file(folder / "MySetup2.exe"), "hello world");
    EXPECT_EQ(slot.received, 11u);
}

TEST_F(Staging, AbsentTotalIsZeroAndANewBeginStartsOver) {
    begin("first.deb", 500);
    ASSERT_TRUE(chunk("abc"));
    // Neither the 500 announced nor the 3 bytes received for the first file may carry over into
    // this download.
    begin("second.deb");
    EXPECT_EQ(slot.total, 0u);
    EXPECT_EQ(slot.received, 0u);
    EXPECT_EQ(*slot.path, folder / "second.deb");
    EXPECT_EQ(read_file(folder / "first.deb"), "abc");  // left where it was

    ASSERT_TRUE(chunk("xyz"));
    begin("second.deb", 3);  // the same name: truncated
    EXPECT_EQ(fs::file_size(folder / "second.deb"), 0u);
}

TEST_F(Staging, RefusedInputChangesNothing) {
    // Before any begin: a bad chunk is refused as such, a good one for want of a download.
    EXPECT_EQ(dorvan_chunk(slot, kWindow, "Q!").error(), "bad base64");
    EXPECT_EQ(chunk("abc").error(), "no download in progress");

    EXPECT_EQ(dorvan_begin(slot, kWindow, "dir/", 5).error(), "bad installer name");
    EXPECT_EQ(dorvan_begin(slot, kWindow, "notes.txt", 5).error(), "unsupported installer kind");
    EXPECT_FALSE(fs::exists(folder));  // nothing created
    EXPECT_FALSE(slot.path.has_value());
    EXPECT_EQ(slot.total, 0u);

    begin("tool.AppImage", 9);
    ASSERT_TRUE(chunk("abc"));
    // "QUJD" alone would decode to "ABC". The bad character at the end fails the whole chunk, and
    // the unchanged count and file show that none of it was written.
    EXPECT_EQ(dorvan_chunk(slot, kWindow, "QUJD*").error(), "bad base64");
    // A refused begin must leave the running download in place, with its path, total and count.
    EXPECT_EQ(dorvan_begin(slot, kWindow, "..exe", 1).error(), "unsupported installer kind");
    EXPECT_EQ(*slot.path, folder / "tool.AppImage");
    EXPECT_EQ(slot.received, 3u);
    EXPECT_EQ(slot.total, 9u);
    EXPECT_EQ(read_file(folder / "tool.AppImage"), "abc");
}

TEST_F(Staging, AStagedFileDeletedBetweenChunksFailsTheNextOneAndKeepsReceived) {
    begin("tool.AppImage");
    ASSERT_TRUE(chunk("abcd"));
    fs::remove(folder / "tool.AppImage");
    EXPECT_EQ(chunk("efgh").error(), "No such file or directory (os error 2)");
    // Even an empty chunk, which has nothing to write, reports that the file is gone.
    EXPECT_EQ(dorvan_chunk(slot, kWindow, "").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(slot.received, 4u);
    EXPECT_FALSE(fs::exists(folder / "tool.AppImage"));  // never re-created
}

TEST_F(Staging, CancelRemovesTheStagedFileAndResetsTheSlot) {
    EXPECT_EQ(dorvan_cancel(slot, kWindow)->json, "null");  // nothing staged
    begin("tool.AppImage", 10);
    ASSERT_TRUE(chunk("abc"));
    EXPECT_EQ(dorvan_cancel(slot, kWindow)->json, "null");
    EXPECT_FALSE(fs::exists(folder / "tool.AppImage"));
    EXPECT_FALSE(slot.path.has_value());
    EXPECT_EQ(slot.total, 0u);
    EXPECT_EQ(slot.received, 0u);
    EXPECT_EQ(chunk("abc").error(), "no download in progress");

    // Cancel has to succeed even when there is no file left to remove.
    begin("tool.AppImage", 10);
    fs::remove(folder / "tool.AppImage");  // deleted by someone else
    EXPECT_EQ(dorvan_cancel(slot, kWindow)->json, "null");
}

TEST_F(Staging, MissingParentsOfTheStagingFolderAreCreated) {
    // Neither "a" nor "b" exists yet, so begin has to create the whole chain and not just the last
    // folder.
    ScopedEnv nested("TMPDIR", (tmp / "a" / "b").string());
    auto answer = dorvan_begin(slot, kWindow, "x.deb", std::nullopt);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(fs::is_regular_file(tmp / "a" / "b" / "korvi-dorvan" / "x.deb"));
}

TEST_F(Staging, AFolderThatCannotBeCreatedAnswersTheOsErrorText) {
    write_file(tmp / "plain-file", "");
    // TMPDIR names a regular file, so no folder can be made below it.
    ScopedEnv blocked("TMPDIR", (tmp / "plain-file").string());
    auto answer = dorvan_begin(slot, kWindow, "x.deb", 3);
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), kOsErrorText);
    EXPECT_FALSE(slot.path.has_value());
}

// The staging folder sits in a directory every user can write to.
TEST_F(Staging, AStagingFolderThatIsASymbolicLinkIsRefused) {
    // The link leads to a real, empty folder, so following it would work and leave x.deb there;
    // the folder must still be empty at the end.
    fs::create_directory(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", folder);
    auto answer = dorvan_begin(slot, kWindow, "x.deb", 3);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    EXPECT_FALSE(slot.path.has_value());
}

TEST_F(Staging, AStagingFolderOwnedByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    fs::create_directory(folder);
    // Root could write into the folder whoever owns it, so the refusal has to come from checking
    // the owner and not from missing rights.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    auto answer = dorvan_begin(slot, kWindow, "x.deb", 3);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Operation not permitted (os error 1)");
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(Staging, AStagedFileIsNeverReachedThroughASymbolicLink) {
    write_file(tmp / "victim", "precious");
    fs::create_directory(folder);
    fs::create_symlink(tmp / "victim", folder / "x.deb");
    // Opening the name for truncation through the link would empty the victim file. Begin has to
    // end with a regular file of its own under that name.
    begin("x.deb", 3);  // the link itself is removed
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "x.deb")));
    EXPECT_EQ(read_file(tmp / "victim"), "precious");  // not truncated

    // Swapped for a link between chunks: the append refuses it.
    ASSERT_TRUE(chunk("ab"));
    fs::remove(folder / "x.deb");
    fs::create_symlink(tmp / "victim", folder / "x.deb");
    EXPECT_EQ(chunk("cd").error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(tmp / "victim"), "precious");
    // Only "ab" counts; the refused "cd" adds nothing.
    EXPECT_EQ(slot.received, 2u);
}

mode_t mode_of(const fs::path& path) {
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a
    // leftover sticky bit would show up in a comparison with 0700.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Sets the process umask until the end of the scope.
class ScopedUmask {
  public:
    // umask returns the previous mask as it sets the new one, so one call both saves and changes
    // it. The mask belongs to the whole process and not to one thread.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    // A copy would set the old mask a second time, possibly in the middle of another scope.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// Nobody else may put or swap a file in the folder between the download and the install.
TEST_F(Staging, TheStagingFolderIsCreatedPrivateWhateverTheUmask) {
    // Under 0777 a plain mkdir gives mode 0, and an owner other than root could not create x.deb
    // in it. The mode must therefore not depend on the mask.
    for (mode_t mask : {000, 002, 022, 077, 0777}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        ScopedUmask umask(mask);
        begin("x.deb");
        EXPECT_EQ(mode_of(folder), 0700u);
        EXPECT_TRUE(fs::is_regular_file(folder / "x.deb"));
        // Removed so that the next mask meets a folder being created, not an existing one.
        fs::remove_all(folder);
    }
}

TEST_F(Staging, AnExistingFolderOfOursIsNarrowedTo0700) {
    // The first three modes give others too much, while 0500 lacks the owner's write bit. All must
    // end as exactly 0700, so bits are added as well as taken away.
    for (mode_t mode : {0777, 01777, 0750, 0500}) {
        // The number is printed in decimal: 0777 shows as 511.
        SCOPED_TRACE("mode " + std::to_string(mode));
        fs::create_directory(folder);
        ::chmod(folder.c_str(), mode);
        begin("x.deb");
        EXPECT_EQ(mode_of(folder), 0700u);
        fs::remove_all(folder);
    }
}

// A file someone placed under the staged name while the folder was open to them (and may
// still hold open for writing) is replaced, not reused.
TEST_F(Staging, AFileAlreadyUnderTheStagedNameIsReplacedByAFreshOne) {
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    write_file(folder / "x.deb", "planted");
    struct stat planted {};
    ASSERT_EQ(::stat((folder / "x.deb").c_str(), &planted), 0);
    // Plays a process that opened the file before begin. With O_APPEND its bytes would land right
    // behind the download if begin reused the same file.
    UniqueFd kept_open(::open((folder / "x.deb").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(kept_open);

    begin("x.deb", 4);
    ASSERT_TRUE(chunk("good"));
    // The write itself succeeds, but it goes to the old file, which no longer has a name in the
    // folder.
    ASSERT_EQ(::write(kept_open.get(), "evil", 4), 4);
    EXPECT_EQ(read_file(folder / "x.deb"), "good");
    struct stat staged {};
    ASSERT_EQ(::stat((folder / "x.deb").c_str(), &staged), 0);
    // The open descriptor keeps the old inode in use, so its number cannot be given to the new
    // file and the comparison is reliable.
    EXPECT_NE(staged.st_ino, planted.st_ino);
    EXPECT_EQ(staged.st_uid, ::geteuid());
}

// A write cut short by the file size limit: part of the chunk reached the file, but none
// of it is counted. Runs in a child process so the limit stays there.
TEST_F(Staging, AFailedWriteNeverAdvancesReceived) {
    begin("x.deb");
    ASSERT_TRUE(chunk("0123456789"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // The file already holds 10 bytes and may grow to 15, so 5 of the next 10 fit before the
        // write fails. The file ends at 15 bytes while received stays at 10.
        const rlimit limit{15, 15};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // After fork the child has its own copy of the slot, which the parent cannot see, so the
        // child checks it and answers through its exit code.
        auto answer = chunk("abcdefghij");
        const bool ok = !answer && answer.error() == "File too large (os error 27)" &&
                        slot.received == 10 && fs::file_size(folder / "x.deb") == 15;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Staging, ConcurrentChunksNeverInterleave) {
    begin("x.deb");
    // Gives 32 chunks of 1 MiB, 32 MiB in all.
    constexpr int kThreads = 8, kChunksEach = 4;
    constexpr std::size_t kChunkBytes = 1 << 20;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // The threads share the fixture's slot through this. The number t is captured by value,
        // because the loop goes on changing it while the threads run.
        senders.emplace_back([this, t] {
            const std::string encoded =
                base64(std::string(kChunkBytes, static_cast<char>('A' + t)));
            for (int i = 0; i < kChunksEach; ++i) EXPECT_TRUE(dorvan_chunk(slot, kWindow, encoded));
        });
    }
    for (auto& sender : senders) sender.join();

    const std::string staged = read_file(folder / "x.deb");
    // An ASSERT, because the loop below takes full pieces and would read past the end if the size
    // were not a multiple of 1 MiB.
    ASSERT_EQ(staged.size(), kThreads * kChunksEach * kChunkBytes);
    EXPECT_EQ(slot.received, staged.size());
    std::map<char, int> chunks_seen;
    for (std::size_t at = 0; at < staged.size(); at += kChunkBytes) {
        const std::string_view piece(staged.data() + at, kChunkBytes);
        // Chunks may arrive in any order, but each 1 MiB piece must hold a single letter; a second
        // one means that two writes were mixed.
        ASSERT_EQ(piece.find_first_not_of(piece.front()), std::string_view::npos)
            << "chunk at " << at << " is mixed";
        ++chunks_seen[piece.front()];
    }
    // Four pieces per letter show that no chunk was lost or written twice.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(chunks_seen['A' + t], kChunksEach);
}

}  // namespace
}  // namespace korvi::dorvan
