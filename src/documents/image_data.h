// Reading a local image as a data URL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "documents/path_rules.h"
#include "system/file_system.h"

namespace quillmere::documents {

// The largest image answered: 20 MiB. A file of exactly this size is read.
inline constexpr std::uint64_t kImageSizeLimit = 20 * 1024 * 1024;

// The media type for the path's extension (png, jpg, jpeg, gif, webp, bmp in
// any ASCII letter case), or nothing. The file is not looked at.
std::optional<std::string_view> image_media_type(std::string_view path,
                                                 PathFlavour flavour = kHostPathFlavour);

// True when `bytes` begin as a file of `media_type` (one image_media_type()
// gives) begins: the PNG, JPEG, GIF, WebP (RIFF…WEBP) or BMP signature.
bool has_image_signature(std::string_view bytes, std::string_view media_type);

// read_image_data() on a given file system: "data:<type>;base64,<bytes>".
// Fails with kImagePathNotAbsolute or kUnsupportedImageType before touching
// any file, with kImageTooLarge for a file over the limit (never read past
// the limit), or with the I/O failure text of the size query or the read.
Result<std::string> read_image_data_with(const std::string& path, system::FileSystem& file_system);

}  // namespace quillmere::documents
