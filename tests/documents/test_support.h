// Shared helpers for the document service tests: scratch folders on the real
// disk, whole-file helpers and a scripted dialog.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/file_dialogs.h"

namespace quillmere::documents::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillmere-doc-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file of `size` bytes that takes no room on the disk.
inline void make_sparse_file(const std::string& path, off_t size) {
  int file = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (file < 0 || ::ftruncate(file, size) != 0) throw std::runtime_error("cannot size " + path);
  ::close(file);
}

// A Unix socket bound at `path` for as long as the object lives.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_ < 0 || path.size() >= sizeof address.sun_path) {
      throw std::runtime_error("cannot make a socket at " + path);
    }
    path.copy(address.sun_path, path.size());
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot bind " + path);
    }
  }
  ~BoundSocket() { ::close(socket_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int socket_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

inline unsigned permissions_of(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The names in `folder`, sorted, without . and ..
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline bool holds_temporary_file(const std::string& folder) {
  for (const std::string& name : names_in(folder)) {
    if (name.rfind(".tmp", 0) == 0) return true;
  }
  return false;
}

// A dialog that answers with a scripted result and records how it was asked.
class ScriptedDialogs : public system::FileDialogs {
 public:
  explicit ScriptedDialogs(Result<std::optional<std::string>> answer = std::optional<std::string>())
      : answer_(std::move(answer)) {}

  Result<std::optional<std::string>> pick_file(const system::FileFilter& filter) override {
    ++picks;
    last_filter = filter;
    return answer_;
  }
  Result<std::optional<std::string>> save_file(const system::FileFilter& filter,
                                               std::string_view suggested_name) override {
    ++saves;
    last_filter = filter;
    last_suggested_name = std::string(suggested_name);
    return answer_;
  }
  size_t ask(const system::Question& question) override { return question.cancel; }

  int picks = 0;
  int saves = 0;
  std::optional<system::FileFilter> last_filter;
  std::string last_suggested_name;

 private:
  Result<std::optional<std::string>> answer_;
};

}  // namespace quillmere::documents::testing

#include "system/file_system.h"

namespace quillmere::documents::testing {

// Passes every call to the host's file system; tests override the calls they
// want to fail or watch.
class DelegatingFileSystem : public system::FileSystem {
 public:
  int status(const std::string& path, system::FileStatus* status) override {
    return host().status(path, status);
  }
  int status_of_link(const std::string& path, system::FileStatus* status) override {
    return host().status_of_link(path, status);
  }
  int read_link(const std::string& path, std::string* target) override {
    return host().read_link(path, target);
  }
  int check_writable(const std::string& path) override { return host().check_writable(path); }
  int open_for_reading(const std::string& path, system::FileHandle* file) override {
    return host().open_for_reading(path, file);
  }
  int status_of_open(system::FileHandle file, system::FileStatus* status) override {
    return host().status_of_open(file, status);
  }
  int read(system::FileHandle file, char* buffer, std::size_t capacity,
           std::size_t* read_bytes) override {
    return host().read(file, buffer, capacity, read_bytes);
  }
  int create_new(const std::string& path, unsigned permissions, system::FileHandle* file) override {
    return host().create_new(path, permissions, file);
  }
  int write(system::FileHandle file, const char* data, std::size_t size,
            std::size_t* written) override {
    return host().write(file, data, size, written);
  }
  int set_owner(system::FileHandle file, unsigned owner, unsigned group) override {
    return host().set_owner(file, owner, group);
  }
  int set_permissions(system::FileHandle file, unsigned permissions) override {
    return host().set_permissions(file, permissions);
  }
  int sync(system::FileHandle file) override { return host().sync(file); }
  int close(system::FileHandle file) override { return host().close(file); }
  int rename(const std::string& from, const std::string& to) override {
    return host().rename(from, to);
  }
  int remove(const std::string& path) override { return host().remove(path); }
  int sync_folder(const std::string& path) override { return host().sync_folder(path); }

 protected:
  static system::FileSystem& host() { return system::host_file_system(); }
};

}  // namespace quillmere::documents::testing
