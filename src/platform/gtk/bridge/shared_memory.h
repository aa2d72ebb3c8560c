// Memory the UI process and the web process share for the bridge's large
// calls and answers: anonymous files (memfd) passed as file descriptors.
//
// Each side trusts only what it checked itself. A sender seals a file once
// written, so its size and bytes can no longer change; a receiver maps only
// a file sealed so, and checks the bytes where they are: nobody can change
// them after the check, and nobody can shrink the file under the mapping.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quillmere::gtk {

// A descriptor that is closed with its owner.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  ~OwnedFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// A shared file holding `bytes`, sealed against writing, growing and
// shrinking. Invalid when the system refuses.
OwnedFd sealed_file_with(std::string_view bytes);
// The same for `parts`, one after another.
OwnedFd sealed_file_with(std::span<const std::string_view> parts);
OwnedFd sealed_file_with(std::initializer_list<std::string_view> parts);

// A shared file of a size known up front, written in place and then sealed
// as above. Writing a file costs about half of filling a mapping of it, the
// pages being made in the write.
class SealedFileWriter {
 public:
  explicit SealedFileWriter(size_t size);

  // Writes `bytes` at `at`; false when the system refuses or the bytes
  // would pass the size. Writes to different places may come from
  // different threads at once.
  bool write_at(size_t at, std::string_view bytes);
  // The file, sealed; invalid unless as many bytes as its size were written.
  OwnedFd seal() &&;

 private:
  OwnedFd file_;
  size_t size_;
  std::atomic<size_t> written_ = 0;
};

// A read-only view of a sealed file of exactly `length` bytes; null when
// the file is not sealed against writing and shrinking, is of another size
// or is empty. Undo it with unmap_view.
const char* map_sealed_file(int fd, size_t length);
void unmap_view(const void* view, size_t length);

}  // namespace quillmere::gtk
