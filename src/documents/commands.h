// The document commands the page calls over the bridge.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "documents/document_link.h"
#include "documents/document_record.h"
#include "platform/file_dialogs.h"

namespace quillmere::documents {

// Lets the user pick a document, reads and decodes it. Nothing when the user
// cancels; a message string on failure.
Result<std::optional<DocumentRecord>> open_document(FileDialogs& dialogs);

// Writes `text` as UTF-8 to `path` (or to a file picked in the Save dialog
// when there is no `path`) by atomic replacement. Nothing when the user
// cancels the dialog; a message string on failure.
Result<std::optional<DocumentRecord>> save_document(FileDialogs& dialogs,
                                                    const std::optional<std::string>& path,
                                                    std::string text);

// Reads a local image as a data URL.
Result<std::string> read_image_data(const std::string& path);

// Opens the local document a preview link names with the desktop's handler,
// when it is an existing .md, .markdown or .txt file.
Status open_document_link(const std::string& path, const HandToDesktop& hand_over);

}  // namespace quillmere::documents
