#include "core/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace korvi::core {
namespace {

// Standard error goes to a pipe for the scope; a reader thread collects what arrives.
class CapturedStderr {
  public:
    CapturedStderr() {
        EXPECT_EQ(::pipe(pipe_), 0);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(pipe_[1], STDERR_FILENO);
        ::close(pipe_[1]);
        reader_ = std::thread([this] {
            char buffer[65536];
            ssize_t got;
            while ((got = ::read(pipe_[0], buffer, sizeof buffer)) > 0) text_.append(buffer, got);
        });
    }
    // Restores standard error and answers everything written meanwhile.
    std::string finish() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        reader_.join();
        ::close(pipe_[0]);
        return text_;
    }

  private:
    int pipe_[2];
    int saved_;
    std::thread reader_;
    std::string text_;
};

std::string line_of(int writer, const std::string& body) {
    std::string line = "T";
    line += std::to_string(writer);
    line += body;
    line += "E";
    return line;
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    // Lines far longer than a pipe's atomic write size.
    const std::string body(20000, '.');
    CapturedStderr captured;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) log_line(line_of(t, body));
        });
    }
    for (auto& writer : writers) writer.join();
    std::string text = captured.finish();

    std::map<std::string, int> counts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) ++counts[line];
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counts[line_of(t, body)], kLines);
    EXPECT_EQ(text.back(), '\n');
}

TEST(Log, EmptyLineIsANewLine) {
    CapturedStderr captured;
    log_line("");
    log_line("x");
    EXPECT_EQ(captured.finish(), "\nx\n");
}

}  // namespace
}  // namespace korvi::core
