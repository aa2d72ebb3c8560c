#include "documents/document_link.h"

#include "documents/io_failure.h"
#include "documents/messages.h"
#include "documents/path_rules.h"

namespace quillmere::documents {

Status open_document_link_with(const std::string& path, FileSystem& file_system,
                               const HandToDesktop& hand_over) {
  if (Status accepted = check_document_path(path); !accepted) return accepted;
  FileStatus status;
  if (SystemError error = file_system.status(path, &status)) return fail(io_failure_text(error));
  if (!status.is_regular) return fail(kNotRegularFile);
  return hand_over(path);
}

}  // namespace quillmere::documents
