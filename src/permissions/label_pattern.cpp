#include "permissions/label_pattern.hpp"

namespace korvi::config {

LabelPattern::LabelPattern(std::string_view pattern) : source_(pattern) {
    for (;;) {
        const auto star = pattern.find('*');
        pieces_.emplace_back(pattern.substr(0, star));
        if (star == std::string_view::npos) break;
        pattern.remove_prefix(star + 1);
    }
}

bool LabelPattern::matches(std::string_view label) const {
    if (pieces_.size() == 1) return label == pieces_.front();
    // The first run anchors the start, the last the end; the runs between are found
    // left to right in what remains (leftmost matches never lose a later match).
    const std::string& first = pieces_.front();
    const std::string& last = pieces_.back();
    if (label.size() < first.size() + last.size()) return false;
    if (!label.starts_with(first) || !label.ends_with(last)) return false;
    std::string_view middle = label.substr(first.size(), label.size() - first.size() - last.size());
    for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
        const auto at = middle.find(pieces_[i]);
        if (at == std::string_view::npos) return false;
        middle.remove_prefix(at + pieces_[i].size());
    }
    return true;
}

}  // namespace korvi::config
