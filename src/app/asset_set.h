// AssetSet: the page files compiled into the executable, stored compressed
// with Brotli and decompressed when served. Nothing is read from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quillmere::app {

// One page file as the build embedded it.
struct EmbeddedAsset {
  std::string_view path;       // "/index.html", "/assets/index-<hash>.js", ...
  std::string_view mime_type;  // sent as the response's content type
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t original_size;
};

class AssetSet {
 public:
  AssetSet() = default;
  explicit AssetSet(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  // The asset stored under exactly `path`, or nullptr.
  const EmbeddedAsset* find(std::string_view path) const;

  // Every key, in the order the build stored them.
  std::vector<std::string_view> paths() const;

 private:
  std::span<const EmbeddedAsset> assets_;
};

// The asset's original bytes; fails when the stored data is not valid Brotli
// or does not expand to the recorded size.
Result<std::string> decompress(const EmbeddedAsset& asset);

// The page build as compiled into this executable.
std::span<const EmbeddedAsset> embedded_page_assets();

}  // namespace quillmere::app
