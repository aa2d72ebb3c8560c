// The document commands the page calls over the bridge.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "documents/chosen_documents.h"
#include "documents/document_link.h"
#include "documents/document_record.h"
#include "system/file_dialogs.h"

namespace quillmere::documents {

// Lets the user pick a document, reads and decodes it. Nothing when the user
// cancels; a message string on failure.
Result<std::optional<DocumentRecord>> open_document(system::FileDialogs& dialogs);

// Writes `text` as UTF-8 to `path` (or to a file picked in the Save dialog
// when there is no `path`) by atomic replacement. Nothing when the user
// cancels the dialog; a message string on failure.
Result<std::optional<DocumentRecord>> save_document(system::FileDialogs& dialogs,
                                                    const std::optional<std::string>& path,
                                                    std::string text);

// Reads a local image as a data URL.
Result<std::string> read_image_data(const std::string& path);

// Opens the local document a preview link names with the desktop's handler,
// when it is an existing .md, .markdown or .txt file.
Status open_document_link(const std::string& path, const HandToDesktop& hand_over);

// The same commands for one window that keeps what its user chose. Open
// and a save through the Save dialog add the path the user picked to
// `chosen`, and the record's path is the text add() gave for it.
Result<std::optional<DocumentRecord>> open_document(system::FileDialogs& dialogs,
                                                    ChosenDocuments& chosen);

// A save goes only to the exact path held for the page's `path`. A path the
// window does not hold is not written: the Save dialog asks the user where
// to save, suggesting that path's file name.
Result<std::optional<DocumentRecord>> save_document(system::FileDialogs& dialogs,
                                                    ChosenDocuments& chosen,
                                                    const std::optional<std::string>& path,
                                                    std::string text);

// Pictures and links are found through the held documents' real folders
// (ChosenDocuments::path_near).
Result<std::string> read_image_data(const ChosenDocuments& chosen, const std::string& path);
Status open_document_link(const ChosenDocuments& chosen, const std::string& path,
                          const HandToDesktop& hand_over);

}  // namespace quillmere::documents
