#pragma once
// A real HTTP server on loopback serving fixed pages, so tests can load remote pages and
// frames on origins other than the asset scheme's: http://127.0.0.1:PORT and
// http://localhost:PORT are two origins of the same server. Every request is recorded.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvi::fw::testing {

class PageServer {
  public:
    struct Seen {
        std::string path;  // with the query
        std::string cookie;
    };

    explicit PageServer(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({request.target, request.get_header_value("Cookie")});
            }
            auto it = pages_.find(request.path);
            if (it == pages_.end()) {
                response.status = 404;
                return;
            }
            response.set_header("Cache-Control", "no-store");
            response.set_content(it->second, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            loop_ended_ = true;
        });
        // A stop() before the loop runs is lost and the loop would accept forever.
        while (port_ > 0 && !server_.is_running() && !loop_ended_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    bool valid() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" or, for the second origin, "http://localhost:PORT".
    std::string origin(bool localhost = false) const {
        return std::string("http://") + (localhost ? "localhost" : "127.0.0.1") + ":" +
               std::to_string(port_);
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    const std::map<std::string, std::string> pages_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<bool> loop_ended_ = false;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

}  // namespace korvi::fw::testing
