// Reading a call's request body: whole bodies of every size up to the limit, one byte more
// refused, and bodies that arrive in short reads.
#include "framework/ipc_body.hpp"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace korvi::fw {
namespace {

// Compared with capacity() rather than size(), so this spare room never shows up in the body text
// itself.
constexpr std::size_t kJsonPadding = 64;

// The i / 251 term shifts the alphabet every 251 bytes, so a block that is lost, repeated or out
// of place changes the text. At i = 251 the sum is 1757 + 1, which gives 'q' where i * 7 alone
// would give 'p'.
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

std::expected<std::string, std::string> read_text(const std::string& text, std::size_t limit) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    auto body = read_ipc_body(stream, limit);
    g_object_unref(stream);
    return body;
}

TEST(IpcBody, WholeUpToTheLimitAndRefusedPastIt) {
    struct Case {
        std::size_t size;
        std::size_t limit;
    };
    constexpr std::size_t kRead = 256 * 1024;  // the first read; later ones grow
    // Sizes sit one below, on and one above both kRead and the limit. A limit of 0 still admits an
    // empty body but refuses a single byte.
    const Case cases[] = {
        {0, kMaxIpcBody},
        {1, kMaxIpcBody},
        {300, kMaxIpcBody},
        {kRead - 1, kMaxIpcBody},
        {kRead, kMaxIpcBody},
        {kRead + 1, kMaxIpcBody},
        {5 << 20, kMaxIpcBody},
        {0, 0},
        {1, 0},
        {99, 100},
        {100, 100},
        {101, 100},
        {kRead, kRead},
        {kRead + 1, kRead},
        {kRead * 3, kRead * 3},
        {kRead * 3 + 1, kRead * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        const std::string text = pattern(c.size);
        auto body = read_text(text, c.limit);
        if (c.size <= c.limit) {
            ASSERT_TRUE(body) << body.error();
            EXPECT_TRUE(*body == text);
            // Room for the JSON reader's padding, so the call's arguments need no copy.
            EXPECT_GE(body->capacity(), body->size() + kJsonPadding);
        } else {
            ASSERT_FALSE(body);
            EXPECT_EQ(body.error(), kBodyTooLarge);
        }
    }
}

// A null stream counts as a successful read of nothing, not as an error.
TEST(IpcBody, AbsentStreamIsEmpty) {
    auto body = read_ipc_body(nullptr);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->empty());
}

TEST(IpcBody, ShortReadsFromAPipe) {
    const std::string text = pattern((3 << 20) + 5);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The text is far larger than a pipe holds, so writing it on this thread would block before
    // the first read. Closing the write end is what gives the reader its end of stream.
    std::thread writer([&] {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t put =
                ::write(fds[1], text.data() + at, std::min<std::size_t>(text.size() - at, 10007));
            if (put <= 0) break;
            at += static_cast<std::size_t>(put);
        }
        ::close(fds[1]);
    });
    // TRUE hands fds[0] to the stream, which closes it when released. That happens before the
    // join, since a writer blocked on a full pipe could not finish while an unread end stayed
    // open.
    GInputStream* stream = g_unix_input_stream_new(fds[0], TRUE);
    auto body = read_ipc_body(stream);
    g_object_unref(stream);
    writer.join();
    ASSERT_TRUE(body) << body.error();
    EXPECT_TRUE(*body == text);
    EXPECT_GE(body->capacity(), body->size() + kJsonPadding);
}

}  // namespace
}  // namespace korvi::fw
