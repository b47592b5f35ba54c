#include "config/embedded_assets.hpp"

#include "config/generated_data.hpp"

namespace korvi::config {

EmbeddedAssets embedded_assets() {
    EmbeddedAssets assets;
    for (const auto& entry : generated::asset_entries()) {
        assets.entries.emplace(std::string(entry.key), entry.brotli);
    }
    return assets;
}

}  // namespace korvi::config
