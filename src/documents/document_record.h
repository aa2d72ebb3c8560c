// DocumentRecord: what Open and Save answer with.
#pragma once

#include <string>

namespace quillmere::documents {

// Crosses the bridge as {"path", "text", "encoding"}, in that order.
struct DocumentRecord {
  std::string path;      // absolute, as path text
  std::string text;      // the document's content
  std::string encoding;  // how the bytes were read; "UTF-8" after a save
};

}  // namespace quillmere::documents
