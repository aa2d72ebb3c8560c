// DocumentRecord: what Open and Save answer with.
#pragma once

#include <cstddef>
#include <string>

namespace quillmere::documents {

// Crosses the bridge as {"path", "text", "encoding"}, in that order, and
// "undecodable" after them when it is not 0.
struct DocumentRecord {
  std::string path;      // absolute, as path text
  std::string text;      // the document's content
  std::string encoding;  // how the bytes were read; "UTF-8" after a save
  // How many places in `text` hold U+FFFD for bytes that could not be
  // decoded, so the page can say so before the user saves over them.
  size_t undecodable = 0;
};

}  // namespace quillmere::documents
