#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvi::config {

// A window or web-view label pattern: `*` matches any run of characters (also none),
// every other character matches itself; case-sensitive, over the whole label.
class LabelPattern {
  public:
    explicit LabelPattern(std::string_view pattern);

    bool matches(std::string_view label) const;
    const std::string& source() const { return source_; }

  private:
    std::string source_;
    std::vector<std::string> pieces_;  // the literal runs between the stars, in order
};

}  // namespace korvi::config
