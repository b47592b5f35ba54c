#include "app_context/embedded_assets.hpp"

#include "app_context/generated_data.hpp"

namespace korvi::config {

EmbeddedAssets embedded_assets() {
    EmbeddedAssets assets;
    for (const auto& entry : generated::asset_entries()) {
        assets.entries.emplace(std::string(entry.key), entry.brotli);
    }
    return assets;
}

}  // namespace korvi::config
