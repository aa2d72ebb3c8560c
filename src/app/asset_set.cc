#include "app/asset_set.h"

#include <brotli/decode.h>

namespace quillmere::app {

const EmbeddedAsset* AssetSet::find(std::string_view path) const {
  for (const EmbeddedAsset& asset : assets_) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

std::vector<std::string_view> AssetSet::paths() const {
  std::vector<std::string_view> keys;
  for (const EmbeddedAsset& asset : assets_) keys.push_back(asset.path);
  return keys;
}

Result<std::string> decompress(const EmbeddedAsset& asset) {
  std::string bytes(asset.original_size, '\0');
  size_t decoded_size = bytes.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded_size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.original_size) {
    return fail("embedded asset " + std::string(asset.path) + " is corrupt");
  }
  return bytes;
}

}  // namespace quillmere::app
