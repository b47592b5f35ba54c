#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context/embedded_assets.hpp"
#include "framework/app_context.hpp"

namespace korvi::config {

// The framework's view of the embedded assets. Streams stay compressed in memory and
// are decompressed anew on every lookup; keys match exactly.
class BrotliAssetTable final : public fw::AssetTable {
  public:
    explicit BrotliAssetTable(EmbeddedAssets assets) : assets_(std::move(assets)) {}

    // The decompressed bytes of `key`, or nothing for an unknown key (or a stream that
    // does not decode, which a build never produces).
    std::optional<std::string> get(std::string_view key) const override;
    std::vector<std::string> keys() const override;
    // Content-security hashes for a page: the global list followed by the page's own.
    std::vector<std::string> content_hashes(std::string_view key) const;

  private:
    EmbeddedAssets assets_;
};

// Decodes one complete brotli stream; nothing when it is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace korvi::config
