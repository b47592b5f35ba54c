/*
 * Lets a test script HTTPS replies by path and inspect afterwards what was sent. The server runs
 * on its own thread while the test thread fills the table and reads the record, so both go through
 * one mutex. Besides plain answers it can hold a request open, stall in the middle of a body or
 * send it in chunks; the held requests are let go when the server is destroyed.
 */
#pragma once
// A real HTTPS server on loopback playing the platform's single-sign-on API. Each path
// answers from a reply table the test fills; every request is recorded.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvi::testing {

// A scripted reply. NeverAnswer ignores status and body; the other kinds use both.
struct CannedReply {
    enum class Kind { Answer, NeverAnswer, StallBody, Chunked };
    int status = 200;
    std::string body;
    Kind kind = Kind::Answer;
};

// Copied out of the request, so it stays usable after the connection ends. A header that was not
// sent is recorded as an empty string.
struct SeenRequest {
    std::string method, path, body, content_type, authorization, user_agent;
};

class SsoTestServer {
  public:
    SsoTestServer()
        : server_(std::getenv("KORVI_TEST_TLS_CERT"), std::getenv("KORVI_TEST_TLS_KEY")) {
        // One pattern takes every POST path, so the reply table alone decides the answer and can
        // change while the server runs.
        server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        });
        // Every loopback address (the tests run in a namespace with loopback only).
        port_ = server_.bind_to_any_port("0.0.0.0");
        // Started in the constructor's body, once all members exist, because the new thread uses
        // them at once.
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            // Lets the wait below end if listening fails and the server never reports that it is
            // running.
            loop_ended_ = true;
        });
        // A stop() before the loop runs is lost and the loop would accept forever.
        while (port_ > 0 && !server_.is_running() && !loop_ended_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters. Handlers held in wait_for_stop() must be woken first, or the listening
    // thread would wait for them and join() would never return. The flag is set under the mutex so
    // that a handler about to wait cannot miss it.
    ~SsoTestServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    bool valid() const { return server_.is_valid() && port_ > 0; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

    // Replaces any earlier reply for the path. It is not used up by a request and serves until
    // replaced.
    void reply(const std::string& path, CannedReply canned) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(canned);
    }
    void reply(const std::string& path, int status, std::string body) {
        reply(path, CannedReply{status, std::move(body), CannedReply::Kind::Answer});
    }
    // Returns a copy, so the caller can go through it while requests still arrive.
    std::vector<SeenRequest> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> seen_paths() {
        std::vector<std::string> paths;
        // seen() takes the lock itself. Locking here too would deadlock, since the mutex is not
        // recursive.
        for (const auto& request : seen()) paths.push_back(request.path);
        return paths;
    }

  private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        // A path with no scripted reply gets this 404, and its request is recorded all the same.
        CannedReply canned{404, "", CannedReply::Kind::Answer};
        {
            // The reply is copied and the lock dropped before answering, because wait_for_stop()
            // takes the same mutex and a slow reply must not block the test thread.
            std::lock_guard lock(mutex_);
            seen_.push_back({request.method, request.path, request.body,
                             request.get_header_value("Content-Type"),
                             request.get_header_value("Authorization"),
                             request.get_header_value("User-Agent")});
            if (auto found = replies_.find(request.path); found != replies_.end())
                canned = found->second;
        }
        switch (canned.kind) {
            case CannedReply::Kind::Answer:
                response.status = canned.status;
                response.set_content(canned.body, "application/json");
                break;
            case CannedReply::Kind::NeverAnswer:
                wait_for_stop();
                response.status = 500;
                break;
            case CannedReply::Kind::Chunked:
                response.status = canned.status;
                // No Content-Length: the body comes in 64 KiB pieces, then ends.
                response.set_chunked_content_provider(
                    "application/json", [canned](size_t offset, httplib::DataSink& sink) {
                        // The offset counts the bytes already sent. A body of 150000 bytes goes
                        // out as 65536, 65536 and 18928, and the next call ends the stream.
                        if (offset >= canned.body.size()) {
                            sink.done();
                            return true;
                        }
                        const size_t piece = std::min<size_t>(65536, canned.body.size() - offset);
                        return sink.write(canned.body.data() + offset, piece);
                    });
                break;
            case CannedReply::Kind::StallBody:
                response.status = canned.status;
                // The headers go out with the first piece; the rest never comes.
                response.set_chunked_content_provider(
                    "application/json", [this, canned](size_t, httplib::DataSink& sink) {
                        sink.write(canned.body.data(), canned.body.size());
                        wait_for_stop();
                        // Returning false breaks the transfer off, so the client never gets a
                        // properly ended body.
                        return false;
                    });
                break;
        }
    }
    void wait_for_stop() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wake-ups and a stop that came before the wait began.
        released_.wait(lock, [this] { return stopping_; });
    }

    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
    // Atomic because the constructor polls it without the mutex while the listening thread sets
    // it.
    std::atomic<bool> loop_ended_ = false;
    // Guards stopping_, replies_ and seen_.
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, CannedReply> replies_;
    std::vector<SeenRequest> seen_;
};

}  // namespace korvi::testing
