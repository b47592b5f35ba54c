#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>

namespace korvi::dorvan {

// Puts a copy of the regular file `from` (links followed) at `dest` with permission bits
// `mode`. The bytes go to a new temporary file beside `dest`, which is renamed over it only
// once the whole copy is written, so `dest` is always either the old file or the complete
// new one: a copy cut short (a full disk, a file size limit) leaves the old file as it was,
// and a program running from `dest` keeps its file while the new one takes the name.
// On any failure the temporary file is removed. Answers a failure's display text.
std::expected<void, std::string> replace_with_copy(const std::filesystem::path& from,
                                                   const std::filesystem::path& dest, mode_t mode);

}  // namespace korvi::dorvan
