// Opening a document: pick, check, read whole, decode.
#pragma once

#include <optional>

#include "core/result.h"
#include "documents/document_record.h"
#include "documents/file_system.h"
#include "platform/file_dialogs.h"

namespace quillmere::documents {

// open_document() on a given file system. Nothing when the dialog is
// cancelled; the dialog's failure, kUnsupportedDocumentPath (the file is not
// read), or the I/O failure text of the read.
Result<std::optional<DocumentRecord>> open_document_with(FileDialogs& dialogs,
                                                         FileSystem& file_system);

}  // namespace quillmere::documents
