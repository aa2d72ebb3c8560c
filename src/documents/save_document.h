// Saving a document by atomic replacement: the text goes into a new
// temporary file beside the document, is flushed, and one rename puts it in
// the document's place. A failed save leaves the document as it was and no
// temporary file behind.
//
// On POSIX hosts a save also keeps what the rename alone would lose: the
// replaced file's permission bits and, where allowed, its owner and group; a
// symbolic link stays a link and the file it points to is replaced. A
// document this process may not write is refused with the system's
// permission-denied text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "documents/document_record.h"
#include "documents/temporary_name.h"
#include "system/file_dialogs.h"
#include "system/file_system.h"

namespace quillmere::documents {

// How many temporary names a save tries before it gives up.
inline constexpr int kTemporaryNameAttempts = 65536;

// The suggested name of the Save dialog.
inline constexpr char kSuggestedDocumentName[] = "untitled.md";

// save_document() on a given file system and source of temporary names.
Result<std::optional<DocumentRecord>> save_document_with(system::FileDialogs& dialogs,
                                                         const std::optional<std::string>& path,
                                                         std::string text,
                                                         system::FileSystem& file_system,
                                                         TemporaryNameSource& names);

// Puts `bytes` in place of `target`, a file in `folder`, by the same
// write-flush-rename road as a save, so a reader sees the old file or the
// new one, never a part. The file is private to the user (0600); no
// symbolic link is followed.
Status write_private_file(const std::string& folder, const std::string& target,
                          std::string_view bytes, system::FileSystem& file_system,
                          TemporaryNameSource& names);

}  // namespace quillmere::documents
