#include "documents/commands.h"

#include "documents/image_data.h"
#include "documents/open_document.h"
#include "documents/save_document.h"

namespace quillmere::documents {

Result<std::optional<DocumentRecord>> open_document(FileDialogs& dialogs) {
  return open_document_with(dialogs, host_file_system());
}

Result<std::optional<DocumentRecord>> save_document(FileDialogs& dialogs,
                                                    const std::optional<std::string>& path,
                                                    std::string text) {
  return save_document_with(dialogs, path, std::move(text), host_file_system(),
                            random_temporary_names());
}

Result<std::string> read_image_data(const std::string& path) {
  return read_image_data_with(path, host_file_system());
}

Status open_document_link(const std::string& path, const HandToDesktop& hand_over) {
  return open_document_link_with(path, host_file_system(), hand_over);
}

}  // namespace quillmere::documents
