// The one file-type entry of the Open and Save dialogs.
#pragma once

#include "system/file_dialogs.h"

namespace quillmere::documents {

// "Markdown/TXT" with md, markdown, txt; md first, so it is the default
// extension for a name typed without one.
system::FileFilter document_filter();

}  // namespace quillmere::documents
