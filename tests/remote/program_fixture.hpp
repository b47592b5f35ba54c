#pragma once
// Test helpers: a scratch folder, stand-in programs that record how they were run, and a
// PATH override. Used by the remote-desktop and the speech tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace korvi::testing {

namespace fs = std::filesystem;

inline void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(path, perms);
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A shell script standing in for a program: each run appends its arguments to a log
// (unit separator after each, record separator after the run), then runs `body`.
class RecordingProgram {
  public:
    RecordingProgram(const fs::path& path, const fs::path& log, const std::string& body = "")
        : log_(log) {
        const std::string script =
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '" +
            log.string() +
            "'\n"
            "printf '\\036' >> '" +
            log.string() + "'\n" + body + "\n";
        write_file(path, script,
                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec);
    }

    // The complete runs so far, each as its argument list.
    std::vector<std::vector<std::string>> runs() const {
        std::vector<std::vector<std::string>> result;
        const std::string text = read_file(log_);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\036', start)) != std::string::npos;
             start = end + 1) {
            std::vector<std::string> args;
            const std::string record = text.substr(start, end - start);
            std::size_t arg_start = 0;
            for (std::size_t arg_end;
                 (arg_end = record.find('\037', arg_start)) != std::string::npos;
                 arg_start = arg_end + 1) {
                args.push_back(record.substr(arg_start, arg_end - arg_start));
            }
            result.push_back(std::move(args));
        }
        return result;
    }

    // Waits (generously) until at least `count` runs are recorded; answers them.
    std::vector<std::vector<std::string>> wait_for_runs(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto seen = runs();
        while (seen.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = runs();
        }
        return seen;
    }

  private:
    fs::path log_;
};

// Sets PATH for the life of the object.
class PathOverride {
  public:
    explicit PathOverride(const std::string& path) {
        if (const char* old = ::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", old_.c_str(), 1); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

  private:
    std::string old_;
};

}  // namespace korvi::testing
