#include "documents/document_filter.h"

namespace quillmere::documents {

FileFilter document_filter() { return FileFilter{"Markdown/TXT", {"md", "markdown", "txt"}}; }

}  // namespace quillmere::documents
