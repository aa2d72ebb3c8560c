/*
 * Builds and maps sealed memfd files. The sealed_file_with overloads all end in the span one,
 * which adds up the sizes, fills a SealedFileWriter part by part and seals it. Failure shows as an
 * invalid OwnedFd, a false or a null, and a descriptor given up on the way is closed by its owner.
 */
#include "platform/gtk/bridge/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillmere::gtk {

namespace {

constexpr const char* kFileName = "quillmere-bridge";

// pwrite may write less than asked, so the loop goes on from what is done; an interrupted call is
// simply tried again.
bool write_all(int fd, std::string_view bytes, size_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// F_SEAL_SEAL fixes the set of seals itself. The kernel refuses F_SEAL_WRITE while a writable
// shared mapping exists, which writing through pwrite avoids.
OwnedFd seal_whole(OwnedFd file) {
  if (::fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
      0) {
    return OwnedFd();
  }
  return file;
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

int OwnedFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// The braces pick the initializer_list overload; without them this would call itself.
OwnedFd sealed_file_with(std::string_view bytes) { return sealed_file_with({bytes}); }

OwnedFd sealed_file_with(std::initializer_list<std::string_view> parts) {
  return sealed_file_with(std::span<const std::string_view>(parts.begin(), parts.size()));
}

OwnedFd sealed_file_with(std::span<const std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  SealedFileWriter file(size);
  size_t at = 0;
  for (std::string_view part : parts) {
    if (!file.write_at(at, part)) return OwnedFd();
    at += part.size();
  }
  return std::move(file).seal();
}

SealedFileWriter::SealedFileWriter(size_t size)
    : file_(::memfd_create(kFileName, MFD_CLOEXEC | MFD_ALLOW_SEALING)), size_(size) {
  if (file_.valid() && ::ftruncate(file_.get(), static_cast<off_t>(size)) != 0) file_ = OwnedFd();
}

bool SealedFileWriter::write_at(size_t at, std::string_view bytes) {
  // `at` is checked first because size_ - at would wrap otherwise. With size 10 and `at` 8, two
  // bytes fit and three are refused.
  if (!file_.valid() || at > size_ || bytes.size() > size_ - at ||
      !write_all(file_.get(), bytes, at)) {
    return false;
  }
  written_ += bytes.size();
  return true;
}

OwnedFd SealedFileWriter::seal() && {
  // The count is of bytes, not places, so writes must not overlap.
  if (!file_.valid() || written_ != size_) return OwnedFd();
  return seal_whole(std::move(file_));
}

const char* map_sealed_file(int fd, size_t length) {
  struct stat status {};
  int seals = ::fcntl(fd, F_GET_SEALS);
  constexpr int kNeeded = F_SEAL_SHRINK | F_SEAL_WRITE;
  // Zero length is refused here, as mmap cannot map it.
  if (seals < 0 || (seals & kNeeded) != kNeeded || ::fstat(fd, &status) != 0 ||
      static_cast<size_t>(status.st_size) != length || length == 0) {
    return nullptr;
  }
  // Read-only and private: nothing in this process can write to the file.
  void* view = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  return view == MAP_FAILED ? nullptr : static_cast<const char*>(view);
}

void unmap_view(const void* view, size_t length) {
  if (view != nullptr) ::munmap(const_cast<void*>(view), length);
}

}  // namespace quillmere::gtk
