// The FileSystem of POSIX hosts.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <vector>

#include "system/file_system.h"

namespace quillmere::system {
namespace {

// The kernel's file systems whose files are made up as they are read.
bool is_on_pseudo_file_system(int descriptor) {
#ifdef __linux__
  struct statfs info;
  // A descriptor whose file system cannot be queried counts as an ordinary one, and the failure is
  // not reported.
  if (::fstatfs(descriptor, &info) != 0) return false;
  // f_type is signed on many architectures while the magic numbers are unsigned constants, so both
  // are compared as unsigned.
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
#else
  (void)descriptor;
  return false;
#endif
}

// Shared by the stat, lstat and fstat callers. is_link can come out true only after lstat, since
// stat follows links, and is_pseudo keeps its default because a mode says nothing about the file
// system.
FileStatus from_stat(const struct stat& info) {
  FileStatus status;
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.is_folder = S_ISDIR(info.st_mode);
  status.is_regular = S_ISREG(info.st_mode);
  status.is_link = S_ISLNK(info.st_mode);
  // Keeps the nine access bits plus set-user-ID, set-group-ID and sticky, and drops the file type:
  // 0100644 becomes 0644.
  status.permissions = info.st_mode & 07777;
  status.owner = info.st_uid;
  status.group = info.st_gid;
  return status;
}

// The errno values callers tell apart; the first of a case is the one a
// portable failure takes.
struct KindOfCode {
  ErrorKind kind;
  int code;
};
// Searched in both directions by the two host_error overloads, so a second code for a kind must go
// after the preferred one.
constexpr KindOfCode kKindsOfCodes[] = {
    {ErrorKind::kNotFound, ENOENT},       {ErrorKind::kNameTaken, EEXIST},
    {ErrorKind::kLinkLoop, ELOOP},        {ErrorKind::kInvalidArgument, EINVAL},
    {ErrorKind::kAccessDenied, EACCES},   {ErrorKind::kNotPermitted, EPERM},
};

// For calls that return 0 on success. errno has to be read before another system call can
// overwrite it, so the failing call is passed directly as the argument.
SystemError error_of(int result) { return result == 0 ? SystemError() : host_error(errno); }

SystemError last_error() { return host_error(errno); }

int descriptor_of(FileHandle file) { return static_cast<int>(file); }

// Holds no state of its own: open files live in the descriptors that callers keep as FileHandle
// values. Output parameters are written only when the call succeeds.
class PosixFileSystem final : public FileSystem {
 public:
  SystemError status(const std::string& path, FileStatus* status) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return last_error();
    *status = from_stat(info);
    return {};
  }

  SystemError status_of_link(const std::string& path, FileStatus* status) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return last_error();
    *status = from_stat(info);
    return {};
  }

  SystemError read_link(const std::string& path, std::string* target) override {
    std::vector<char> buffer(256);
    for (;;) {
      ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (length < 0) return last_error();
      // readlink cuts a long target without an error and adds no terminator, so a completely
      // filled buffer may be a cut one. A target of exactly 256 bytes is therefore read again with
      // 512.
      if (static_cast<size_t>(length) < buffer.size()) {
        target->assign(buffer.data(), static_cast<size_t>(length));
        return {};
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  SystemError check_writable(const std::string& path) override {
    if (::access(path.c_str(), W_OK) != 0) return last_error();
    // access() lets root write anything; a file without any write bit is
    // still meant to be read-only.
    if (::geteuid() == 0) {
      struct stat info;
      if (::stat(path.c_str(), &info) != 0) return last_error();
      // 0222 covers the write bits of owner, group and others: mode 0444 leaves 0 and is refused,
      // while 0644 leaves 0200 and passes.
      if ((info.st_mode & 0222) == 0) return host_error(EACCES);
    }
    return {};
  }

  SystemError open_for_reading(const std::string& path, FileHandle* file) override {
    // A FIFO without a writer would hold the open forever; the caller looks
    // at what it opened before reading.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return last_error();
    *file = descriptor;
    return {};
  }

  SystemError status_of_open(FileHandle file, FileStatus* status) override {
    struct stat info;
    if (::fstat(descriptor_of(file), &info) != 0) return last_error();
    *status = from_stat(info);
    // Only this query fills in is_pseudo, because the test needs an open descriptor.
    status->is_pseudo = is_on_pseudo_file_system(descriptor_of(file));
    return {};
  }

  // Success may deliver fewer bytes than capacity, and a count of 0 for a nonzero capacity means
  // end of file. Only an interruption by a signal is retried here.
  SystemError read(FileHandle file, char* buffer, std::size_t capacity,
                   std::size_t* read_bytes) override {
    for (;;) {
      ssize_t count = ::read(descriptor_of(file), buffer, capacity);
      if (count >= 0) {
        *read_bytes = static_cast<size_t>(count);
        return {};
      }
      if (errno != EINTR) return last_error();
    }
  }

  // O_EXCL makes an existing name fail as kNameTaken instead of opening that file, even when the
  // name is a dangling link. The process's umask still filters permissions: 0666 under umask 022
  // creates 0644.
  SystemError create_new(const std::string& path, unsigned permissions, FileHandle* file) override {
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (descriptor < 0) return last_error();
    *file = descriptor;
    return {};
  }

  // A short write is a success, so the caller has to go on from data + *written until everything
  // is out.
  SystemError write(FileHandle file, const char* data, std::size_t size,
                    std::size_t* written) override {
    for (;;) {
      ssize_t count = ::write(descriptor_of(file), data, size);
      if (count >= 0) {
        *written = static_cast<size_t>(count);
        return {};
      }
      if (errno != EINTR) return last_error();
    }
  }

  // Changing the owner can clear the set-user-ID and set-group-ID bits, so permissions that
  // include them have to be set afterwards.
  SystemError set_owner(FileHandle file, unsigned owner, unsigned group) override {
    return error_of(::fchown(descriptor_of(file), owner, group));
  }

  // Unlike the mode given to create_new, these bits are not filtered by the umask.
  SystemError set_permissions(FileHandle file, unsigned permissions) override {
    return error_of(::fchmod(descriptor_of(file), permissions));
  }

  SystemError sync(FileHandle file) override { return error_of(::fsync(descriptor_of(file))); }

  SystemError close(FileHandle file) override {
    // The descriptor is gone even when close reports an error; never retry.
    return error_of(::close(descriptor_of(file)));
  }

  // Replaces an existing target file in one step, but only within one file system; a move across
  // file systems fails and is reported as kOther.
  SystemError rename(const std::string& from, const std::string& to) override {
    return error_of(::rename(from.c_str(), to.c_str()));
  }

  SystemError remove(const std::string& path) override { return error_of(::unlink(path.c_str())); }

  // Flushing a file does not flush the folder entry that names it, so a rename is sure to survive
  // a crash only after this.
  SystemError sync_folder(const std::string& path) override {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return last_error();
    // The result is captured before close, which could change errno.
    SystemError error = error_of(::fsync(descriptor));
    ::close(descriptor);
    return error;
  }
};

}  // namespace

// An unlisted code such as ENOSPC becomes kOther but keeps its number, so the message can still
// word it.
SystemError host_error(int code) {
  if (code == 0) return {};
  for (const KindOfCode& known : kKindsOfCodes) {
    if (known.code == code) return {known.kind, code};
  }
  return {ErrorKind::kOther, code};
}

SystemError host_error(ErrorKind kind) {
  if (kind == ErrorKind::kNone) return {};
  for (const KindOfCode& known : kKindsOfCodes) {
    if (known.kind == kind) return {kind, known.code};
  }
  // Reached for kOther, which has no row in the table; EIO gives it a nonzero code to word.
  return {ErrorKind::kOther, EIO};
}

// The object is created on first use and never deleted, so it stays usable while other static
// objects are being destroyed at exit.
FileSystem& host_file_system() {
  static PosixFileSystem* file_system = new PosixFileSystem;
  return *file_system;
}

}  // namespace quillmere::system
