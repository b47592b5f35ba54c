#pragma once
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "framework/window.hpp"

namespace korvi::shell::testing {

// A window that records the operations asked of it, in order, and fails those it is told to.
class RecordingWindow : public fw::Window {
  public:
    explicit RecordingWindow(std::string label, std::string address = "")
        : label_(std::move(label)), address_(std::move(address)) {}

    std::vector<std::string> operations;
    std::map<std::string, std::string> failures;  // operation -> its error text

    const std::string& label() const override { return label_; }
    fw::Status set_fullscreen(bool on) override {
        return record(on ? "fullscreen on" : "fullscreen off");
    }
    fw::Status maximize() override { return record("maximize"); }
    fw::Status unmaximize() override { return record("unmaximize"); }
    fw::Status set_size(double w, double h) override {
        return record("size " + number(w) + "x" + number(h));
    }
    fw::Status center() override { return record("center"); }
    fw::Status show() override { return record("show"); }
    fw::Status set_focus() override { return record("focus"); }
    fw::Status set_decorations(bool on) override {
        return record(on ? "decorations on" : "decorations off");
    }
    fw::Status close() override { return record("close"); }
    fw::Status navigate(const std::string& url) override { return record("navigate " + url); }
    std::expected<std::string, std::string> current_url() override { return address_; }
    fw::Status clear_browsing_data() override { return record("clear"); }
    void on_event(std::function<void(const fw::WindowEvent&)>) override {}

  private:
    static std::string number(double v) {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
    fw::Status record(std::string operation) {
        std::string key = operation.substr(0, operation.find(' '));
        operations.push_back(std::move(operation));
        if (auto it = failures.find(key); it != failures.end()) return std::unexpected(it->second);
        return {};
    }

    std::string label_;
    std::string address_;
};

}  // namespace korvi::shell::testing
