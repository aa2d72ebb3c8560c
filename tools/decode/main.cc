// quillmere-decode FILE...: prints, for each file, one JSON line with the
// text and encoding label that opening it in the editor would give.
//
//   quillmere-decode [--encoding LABEL] FILE...
//
// With --encoding, the files are decoded with that WHATWG encoding instead,
// and each line also says whether anything was replaced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "encoding/decode_document.h"
#include "encoding/whatwg.h"

namespace {

using quillmere::Result;
using quillmere::encoding::Encoding;

Result<std::string> read_file(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return quillmere::fail(path + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return quillmere::fail(path + ": " + std::strerror(error));
  return bytes;
}

int usage() {
  std::cerr << "usage: quillmere-decode [--encoding LABEL] FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Encoding> forced;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--encoding") {
      if (i + 1 >= argc) return usage();
      forced = quillmere::encoding::encoding_for_label(argv[++i]);
      if (!forced) {
        std::cerr << "quillmere-decode: unknown encoding label: " << argv[i] << "\n";
        return 2;
      }
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return usage();

  int status = 0;
  for (const std::string& path : paths) {
    Result<std::string> bytes = read_file(path);
    if (!bytes) {
      std::cerr << "quillmere-decode: " << bytes.error() << "\n";
      status = 1;
      continue;
    }
    nlohmann::ordered_json line;
    line["path"] = path;
    if (forced) {
      quillmere::encoding::Decoded decoded = quillmere::encoding::decode(*forced, bytes.value());
      line["encoding"] = std::string(quillmere::encoding::encoding_name(*forced));
      line["text"] = std::move(decoded.text);
      line["replaced"] = decoded.replaced;
    } else {
      quillmere::encoding::DecodedText decoded = quillmere::encoding::decode_document(bytes.value());
      line["encoding"] = std::move(decoded.encoding);
      line["text"] = std::move(decoded.text);
    }
    // A file name need not be UTF-8; the text always is.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }
  return status;
}
