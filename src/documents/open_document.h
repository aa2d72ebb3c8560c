// Opening a document: pick, check, read whole, decode.
#pragma once

#include <cstdint>
#include <optional>

#include "core/result.h"
#include "documents/document_record.h"
#include "system/file_dialogs.h"
#include "system/file_system.h"

namespace quillmere::documents {

// The largest document opened: 256 MiB. The page holds several copies of a
// document's text (the bridge's JSON, the editor, the preview), so anything
// larger would only exhaust memory; it is refused before it is read.
inline constexpr std::uint64_t kDocumentSizeLimit = 256 * 1024 * 1024;

// open_document() on a given file system. Nothing when the dialog is
// cancelled; the dialog's failure, kUnsupportedDocumentPath (the file is not
// read), kNotRegularFile for a FIFO, socket or device, kDocumentTooLarge
// (never read past the limit), or the I/O failure text of the read.
Result<std::optional<DocumentRecord>> open_document_with(system::FileDialogs& dialogs,
                                                         system::FileSystem& file_system);

}  // namespace quillmere::documents
