#include "documents/save_document.h"

#include <memory>

#include "documents/document_filter.h"
#include "system/io_failure.h"
#include "documents/messages.h"
#include "documents/path_rules.h"
#include "system/path_text.h"

namespace quillmere::documents {
namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMostLinksFollowed = 40;

std::string join(const std::string& folder, std::string_view name) {
  const char separator = kHostPathFlavour == PathFlavour::kWindows ? '\\' : '/';
  std::string joined = folder;
  if (joined.empty() || (joined.back() != separator && joined.back() != '/')) joined += separator;
  joined += name;
  return joined;
}

// The file a save replaces: `path` itself, or the end of its chain of
// symbolic links, so that the link stays a link. A path that cannot be
// examined is taken as it is; creating the temporary file reports why.
system::SystemError resolve_links(system::FileSystem& file_system, const std::string& path, std::string* resolved) {
  std::string current = path;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    system::FileStatus status;
    if (file_system.status_of_link(current, &status) || !status.is_link) {
      *resolved = std::move(current);
      return {};
    }
    std::string target;
    if (system::SystemError error = file_system.read_link(current, &target)) return error;
    if (!is_absolute_path(target)) {
      std::optional<std::string> folder = parent_folder(current);
      if (!folder) return system::host_error(system::ErrorKind::kNotFound);
      target = join(*folder, target);
    }
    current = std::move(target);
  }
  return system::host_error(system::ErrorKind::kLinkLoop);
}

// An open temporary file that is removed unless it is kept.
class TemporaryFile {
 public:
  TemporaryFile(system::FileSystem& file_system, std::string path, system::FileHandle file)
      : file_system_(file_system), path_(std::move(path)), file_(file) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    // A failed removal is ignored: the failure that led here is the answer.
    if (!kept_) file_system_.remove(path_);
    if (open_) file_system_.close(file_);
  }

  const std::string& path() const { return path_; }
  system::FileHandle file() const { return file_; }

  // Puts the file in place of `target`; see FileSystem::replace_with.
  system::SystemError replace(const std::string& target) {
    bool still_open = true;
    system::SystemError error = file_system_.replace_with(file_, path_, target, &still_open);
    open_ = still_open;
    if (!error) kept_ = true;
    return error;
  }

 private:
  system::FileSystem& file_system_;
  std::string path_;
  system::FileHandle file_;
  bool open_ = true;
  bool kept_ = false;
};

// Creates a new temporary file in `folder` under a freshly drawn name.
Result<std::unique_ptr<TemporaryFile>> create_temporary_file(system::FileSystem& file_system,
                                                             TemporaryNameSource& names,
                                                             const std::string& folder,
                                                             unsigned permissions) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string path = join(folder, names.draw());
    system::FileHandle file;
    system::SystemError error = file_system.create_new(path, permissions, &file);
    if (!error) return std::make_unique<TemporaryFile>(file_system, std::move(path), file);
    if (error.kind != system::ErrorKind::kNameTaken) return fail(system::at_path(system::io_failure_text(error), path));
  }
  return fail(system::at_path(kTooManyTemporaryFiles, folder));
}

// Writes all of `bytes`, repeating short writes.
Status write_all(system::FileSystem& file_system, const TemporaryFile& temporary, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (system::SystemError error =
            file_system.write(temporary.file(), bytes.data(), bytes.size(), &written)) {
      return fail(system::at_path(system::io_failure_text(error), temporary.path()));
    }
    if (written == 0) return fail(system::at_path(kFailedToWriteWholeBuffer, temporary.path()));
    bytes.remove_prefix(written);
  }
  return ok();
}

}  // namespace

Result<std::optional<DocumentRecord>> save_document_with(system::FileDialogs& dialogs,
                                                         const std::optional<std::string>& path,
                                                         std::string text,
                                                         system::FileSystem& file_system,
                                                         TemporaryNameSource& names) {
  std::string target;
  if (path) {
    target = *path;
  } else {
    Result<std::optional<std::string>> chosen =
        dialogs.save_file(document_filter(), kSuggestedDocumentName);
    if (!chosen) return fail(std::move(chosen).error());
    if (!chosen.value()) return std::optional<DocumentRecord>();
    target = *chosen.value();
  }

  if (Status accepted = check_document_path(target); !accepted) return fail(accepted.error());
  if (!parent_folder(target)) return fail(kNoParentFolder);

  std::string replaced;
  if (system::SystemError error = resolve_links(file_system, target, &replaced)) {
    return fail(system::io_failure_text(error));
  }
  std::optional<std::string> folder = parent_folder(replaced);
  if (!folder) return fail(kNoParentFolder);

  system::FileStatus existing;
  bool replaces_file = !file_system.status(replaced, &existing) && existing.is_regular;
  if (replaces_file) {
    if (system::SystemError error = file_system.check_writable(replaced))
      return fail(system::io_failure_text(error));
  }

  // A replacement starts private and takes the old file's rights before any
  // byte is written; a new file gets the usual 0666 less the umask.
  Result<std::unique_ptr<TemporaryFile>> created =
      create_temporary_file(file_system, names, *folder, replaces_file ? 0600 : 0666);
  if (!created) return fail(std::move(created).error());
  TemporaryFile& temporary = *created.value();

  if (replaces_file) {
    // Only a privileged process may give the file away; others keep it.
    system::SystemError error = file_system.set_owner(temporary.file(), existing.owner, existing.group);
    if (error && error.kind != system::ErrorKind::kNotPermitted) {
      return fail(system::at_path(system::io_failure_text(error), temporary.path()));
    }
    if (system::SystemError error = file_system.set_permissions(temporary.file(), existing.permissions)) {
      return fail(system::at_path(system::io_failure_text(error), temporary.path()));
    }
  }

  if (Status written = write_all(file_system, temporary, text); !written) {
    return fail(written.error());
  }
  if (system::SystemError error = file_system.sync(temporary.file())) return fail(system::io_failure_text(error));
  if (system::SystemError error = temporary.replace(replaced)) return fail(system::io_failure_text(error));
  // The document is in place; a folder that cannot be flushed does not undo
  // that, so the answer stays a success.
  file_system.sync_folder(*folder);

  return std::optional<DocumentRecord>(
      DocumentRecord{system::path_text_from_bytes(target), std::move(text), "UTF-8"});
}

Status write_private_file(const std::string& folder, const std::string& target,
                          std::string_view bytes, system::FileSystem& file_system,
                          TemporaryNameSource& names) {
  Result<std::unique_ptr<TemporaryFile>> created =
      create_temporary_file(file_system, names, folder, 0600);
  if (!created) return fail(std::move(created).error());
  TemporaryFile& temporary = *created.value();
  if (Status written = write_all(file_system, temporary, bytes); !written) return written;
  if (system::SystemError error = file_system.sync(temporary.file())) return fail(system::io_failure_text(error));
  if (system::SystemError error = temporary.replace(target)) return fail(system::io_failure_text(error));
  file_system.sync_folder(folder);
  return ok();
}

}  // namespace quillmere::documents
