#pragma once
#include <span>

#include "framework/core_command_table.hpp"
#include "framework/image_decode.hpp"
#include "framework/resources.hpp"

namespace korvi::fw {

// An image a page made: decoded pixels, kept as a resource of the window that made it.
class ImageResource final : public Resource {
  public:
    explicit ImageResource(RgbaImage image) : image_(std::move(image)) {}
    const RgbaImage& image() const { return image_; }

  private:
    const RgbaImage image_;
};

// The image area (`new`, `from_bytes`, `from_path`, `rgba`, `size`) and the resources area
// (`close`). Decoding runs on the blocking pool and answers when it is done.
std::span<const CoreCommand> image_commands();
std::span<const CoreCommand> resources_commands();

}  // namespace korvi::fw
