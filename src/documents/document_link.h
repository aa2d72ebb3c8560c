// Following a link from a document to another local document: the page
// resolves the link; this decides whether the desktop may open what it names.
#pragma once

#include <functional>
#include <string>

#include "core/result.h"
#include "system/file_system.h"

namespace quillmere::documents {

// Opens a file with the desktop's own handler for it.
using HandToDesktop = std::function<Status(const std::string& path)>;

// Hands `path` to `hand_over` only when it passes the document path test and
// names an existing regular file (after links). Otherwise nothing is handed
// over and the answer is kUnsupportedDocumentPath, kNotRegularFile or the
// I/O failure text of the status query.
Status open_document_link_with(const std::string& path, system::FileSystem& file_system,
                               const HandToDesktop& hand_over);

}  // namespace quillmere::documents
